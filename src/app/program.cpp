#include "app/program.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <span>

#include "app/startup.h"
#include "audio/playback_ring.h"
#include "audio/wav_recorder.h"
#include "dialogs/dialog_bind.h"
#include "dialogs/dialogs.h"
#include "dialogs/link_panel.h"
#include "dialogs/message_dialog.h"
#include "link/antenna.h"
#include "link/command_records.h"
#include "maintenance/update_bind.h"
#include "maintenance/update_form.h"
#include "platform/audio_out.h"
#include "platform/audio_out_fallback.h"
#include "platform/backlight.h"
#include "platform/battery.h"
#include "platform/drives.h"
#include "platform/log.h"
#include "platform/power.h"
#include "platform/tcp_client.h"
#include "platform/udp_client.h"
#include "screen/controls/main_controls.h"
#include "screen/main_form.h"
#include "screen/main_layout.h"
#include "screen/spectrum/scales.h"
#include "screen/spectrum/spectrum_model.h"
#include "screen/spectrum/spectrum_widgets.h"
#include "sim/simulator.h"
#include "state/frame_dispatcher.h"
#include "state/main_screen_model.h"
#include "state/page_reports.h"
#include "state/receiver_state.h"
#include "state/refresher.h"

namespace kv {

namespace {

// Scale labels: the frequency field's font family at this size.
constexpr int kScaleFontPx = 20;

}  // namespace

// The recorder page's way into the program: the drives, the record key's state and the file field, the
// live audio, a sound output of its own for playback, and the message box's question.
class Program::RecorderLinks final : public RecorderHost {
  public:
    RecorderLinks(Program& program, Parts& parts) : program_(program), p_(parts) {}
    const DriveMap& drives() const override;
    bool recording() const override;
    void findNextRecordFile() override;
    void pauseLiveAudio() override;
    void resumeLiveAudio() override;
    std::unique_ptr<AudioOut> openPlaybackOutput() override;
    bool confirm(const QString& question) override;

  private:
    Program& program_;
    Parts& p_;
};

struct Program::Parts {
    // The loop-antenna dialog's datagrams and its hold on the main form's focus.
    struct AntennaPort : LoopAntennaPort {
        explicit AntennaPort(Parts& parts) : p(parts) {}
        bool sendDatagram(const antenna::Datagram& d) override {
            return p.antenna && p.antenna->send(d.data(), d.size());
        }
        void focusAntennaKey() override {
            p.form->B_KRO->setFocus();
            if (p.controls) p.controls->dropFieldFocus();
        }
        Parts& p;
    };

    // The update dialog's way to the drives, the link, the queue and the message box.
    struct UpdatePort : UpdateLink {
        explicit UpdatePort(Parts& parts) : p(parts) {}
        const DriveMap& drives() const override { return *p.drives; }
        bool linkConnected() override { return p.client && p.client->isConnected(); }
        uint64_t connection() override { return p.client ? p.client->connections() : 0; }
        bool write(const uint8_t* data, size_t size) override {
            return p.client && p.client->write(data, size);
        }
        void holdQueue(bool held) override {
            if (p.startup && p.startup->queue()) p.startup->queue()->hold(held);
        }
        void showMessage(const QString& text) override { p.message->notify(text); }
        Parts& p;
    };

    TReceiverState state;
    MainScreenModel model;
    uint64_t modelSeen = 0;
    std::unique_ptr<SpectrumModel> spectrum;

    std::unique_ptr<TFMain> form;
    std::unique_ptr<TF_Message> message;
    QPointer<TF_Update> update;  // hidden until the Setup dialog opens it; the main form owns it
    uint64_t dialogModelSeen = 0;
    uint64_t updateModelSeen = 0;

    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<DriveMap> drives;
    std::unique_ptr<Backlight> backlight;
    std::unique_ptr<Battery> battery;
    std::unique_ptr<PowerOff> power;
    std::unique_ptr<AudioOut> audio;
    std::unique_ptr<TcpClient> client;
    std::unique_ptr<PlaybackRing> ring;
    std::unique_ptr<WavRecorder> recorder;

    std::unique_ptr<Refresher> refresher;
    std::unique_ptr<FrameDispatcher> dispatcher;
    PageTable pages;  // the settings dialogs enter themselves here
    // The recorder page's way into the program; it outlives the forms.
    std::unique_ptr<RecorderLinks> recorderLinks;
    // The dialog forms over the main form.
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<PageReports> pageReports;
    std::unique_ptr<UdpClient> antenna;
    AntennaPort antennaPort{*this};
    UpdatePort updatePort{*this};
    std::unique_ptr<Startup> startup;
    std::unique_ptr<MainControls> controls;  // knob, fields, spectrum touches, sliders, touch lock
    QPointer<LinkPanel> linkPanel;           // the main form owns it
    // Frame numbers as the frame handler sees them: a missing number is a spectrum line missing from the
    // waterfall.
    FrameSequence handledFrames;

    // Required hooks found empty while the parts were put together; start-up refuses to go on with any.
    std::vector<std::string> missingHooks;
    template <class Hooks>
    Hooks&& required(Hooks&& hooks) {
        for (std::string& name : hooks.missing()) missingHooks.push_back(std::move(name));
        return std::forward<Hooks>(hooks);
    }
};

Program::Program(Options options) : options_(std::move(options)), p_(std::make_unique<Parts>()) {}

Program::~Program() { stop(); }

bool Program::start() {
    Parts& p = *p_;
    try {
        p.drives = makeDriveMap(options_.drivesDir);
    } catch (const std::exception& e) {
        logLine(std::string("cannot prepare drive C: ") + e.what());
        return false;
    }
    if (options_.simulate) {
        p.simulator = std::make_unique<sim::Simulator>();
        std::string error;
        if (!p.simulator->start(sim::SimOptions{}, &error)) {
            logLine("the simulated receiver did not start: " + error);
            return false;
        }
        options_.bridge = {"127.0.0.1", p.simulator->tcpPort()};
        options_.kro = {"127.0.0.1", p.simulator->rotatorPort()};
    }
    logLine("start: bridge at " + options_.bridge.host + ":" + std::to_string(options_.bridge.port) +
            ", loop antenna at " + options_.kro.host + ":" + std::to_string(options_.kro.port) +
            (options_.simulate ? " (the built-in simulated receiver)" : ""));
    p.recorder = std::make_unique<WavRecorder>(WavRecorder::driveOf(*p.drives), QLocale::system());
    p.backlight = makeBacklight(options_.backlight);
    p.battery = std::make_unique<SysfsBattery>();
    if (options_.noPowerOff) {
        p.power = std::make_unique<QuitPowerOff>([this] { p_->form->close(); });
    } else {
        p.power = std::make_unique<SystemPowerOff>();
    }
    p.audio = makeAudioOut(options_.audio);
    if (!p.audio) p.audio = makeAudioOut("null");  // the command line has checked the name already
    // The demo always runs: a sound output that cannot be opened shows its message, then the null device
    // plays in its place. On the unit an audio failure ends the start-up before the link starts.
    if (options_.simulate && options_.audio != "null")
        p.audio = std::make_unique<FallbackAudioOut>(std::move(p.audio), makeAudioOut("null"));
    p.ring = std::make_unique<PlaybackRing>(*p.audio);
    // While the receiver's audio plays here, the bar shows how full the playback ring is.
    p.ring->setFillListener([this](int percent) {
        p_->model.PBWiFi.setValue(percent);
        applyModel();
    });
    p.required(*p.ring);
    p.client = std::make_unique<TcpClient>();
    p.client->setTarget(options_.bridge.host, options_.bridge.port);
    p.antenna = std::make_unique<UdpClient>();
    p.antenna->setTarget(options_.kro.host, options_.kro.port);

    p.form = std::make_unique<TFMain>();
    p.message = std::make_unique<TF_Message>(p.form.get());
    // The update form exists before the threads start: the receive thread asks whether it is visible.
    p.update = new TF_Update(p.form.get(), p.updatePort);
    p.update->setVisibilityListener([this](bool visible) {
        if (p_->startup) p_->startup->setUpdateDialogVisible(visible);
    });
    p.required(*p.update);
    p.spectrum = std::make_unique<SpectrumModel>(p.state);

    // Start-up's parts call back into the objects below; they exist before start-up runs.
    StartupParts parts;
    parts.audio = p.audio.get();
    parts.audioNotify.opened = [this] { p_->ring->onOpen(); };
    parts.audioNotify.done = [this](int buffer) { p_->ring->onDone(buffer); };
    parts.audioNotify.closed = [this] { p_->ring->onClose(); };
    parts.drives = p.drives.get();
    parts.client = p.client.get();
    parts.loudspeakerLevel = p.state.LoudspeakerVolume;
    parts.fillControlByTag = [this] { p_->form->fillControlByTag(); };
    parts.showMessage = [this](const QString& text) { p_->message->notify(text); };
    parts.showRecordFile = [this](const QString& text) { p_->form->E_File->setText(text); };
    parts.frame = [this](const FrameRef& f) { handleFrame(f.body, f.tag, f.length); };
    parts.resetIndicators = [this] {
        // The link is down: the waterfall row after it spans a hole, and the numbering starts again.
        p_->handledFrames.restart();
        p_->spectrum->noteGap();
        p_->model.LWiFi.setText("0%");
        p_->model.PBWiFi.setValue(0);
        applyModel();
    };
    parts.updateReply = [this](uint32_t reply) {
        if (p_->update) p_->update->reply(reply);
    };
    parts.refresher = [this] { refreshFields(); };
    parts.stopRecording = [this] {
        // Shutdown completes a running recording; a failure can only be told on the console by now.
        const auto result = p_->recorder->stop();
        if (!result.message.isEmpty()) logLine("recording: " + result.message.toStdString());
    };
    p.startup = std::make_unique<Startup>(p.required(std::move(parts)));

    Refresher::Hooks refresherHooks;
    refresherHooks.drawScale = [this](int tag, int, const FieldStyle&) {
        if (QWidget* w = p_->form->ControlByTag[size_t(tag)]) p_->form->repaintForRefresher(w);
    };
    refresherHooks.repaint = [this](int tag) {
        auto* field = qobject_cast<ValueField*>(p_->form->ControlByTag[size_t(tag)]);
        if (!field) {
            if (QWidget* w = p_->form->ControlByTag[size_t(tag)]) p_->form->repaintForRefresher(w);
            return;
        }
        const FieldLook& look = p_->refresher->look(tag);
        field->setText(look.text);
        field->setUnit(look.unit, look.unitInset);
        field->setCentred(look.centred);
        field->setColours(argb(look.color),
                          look.background ? argb(look.background) : QColor(Qt::transparent));
        p_->form->repaintForRefresher(field);
    };
    p.refresher = std::make_unique<Refresher>(p.state, p.model, p.startup->Closing, NumberFormat(),
                                              p.required(refresherHooks));

    FrameHooks frameHooks;
    frameHooks.spectrum = [this](const uint8_t* body, size_t length) {
        // The Wi-Fi dialog's "External Antenna" holds the indicator's state; it follows the status word.
        TF_WiFi& wifi = *p_->dialogs->F_WiFi;
        const auto outcome =
            p_->spectrum->handleFrame(std::span<const uint8_t>(body, length), wifi.RBAnt->isChecked());
        if (outcome.antenna) {
            wifi.setExternalAntenna(outcome.antenna->externalAntenna);
            p_->model.LWiFi.setColor(outcome.antenna->wifiLabelColour);
        }
    };
    frameHooks.play = [this](const uint8_t* audio, size_t) { p_->ring->playBlock(audio); };
    frameHooks.record = [this](const uint8_t* audio, size_t, bool refreshDisplay) {
        if (!p_->recorder->recording()) return;
        // The recorder shows its progress on frames whose counter is a multiple of 32.
        recorderDone(p_->recorder->writeBlock(audio, refreshDisplay ? 0 : 1), true);
    };
    // While the recorder page plays a file the frames' audio and spectrum are left aside.
    frameHooks.recorderPlaying = [this] {
        return p_->dialogs && p_->dialogs->F_Recorder && p_->dialogs->F_Recorder->playing();
    };
    frameHooks.writeAck = [this](const uint8_t* bytes, size_t size) { p_->client->write(bytes, size); };
    frameHooks.displayEvent = [this] { p_->startup->setDisplayEvent(); };
    ReportHooks reportHooks;
    reportHooks.rebuildGrid = [this] { p_->spectrum->RebuildGrid(); };
    reportHooks.updateThresholdLine = [this] { p_->spectrum->UpdateThresholdLine(); };
    reportHooks.rebuildNotchPath = [this] { p_->spectrum->RebuildNotch(); };
    reportHooks.audioOpen = [this] { return p_->ring->isOpen(); };
    reportHooks.setVolume = [this](uint32_t v) {
        if (p_->audio && p_->audio->isOpen()) p_->audio->setVolume(v);
    };
    reportHooks.setBacklight = [this](uint8_t percent) { p_->backlight->setPercent(percent); };
    reportHooks.showMessage = [this](const QString& text) { p_->message->notify(text); };
    reportHooks.dabPicture = [this](const QByteArray& picture) {
        if (p_->dialogs && p_->dialogs->F_DAB) showDabPicture(*p_->dialogs->F_DAB, picture);
    };
    reportHooks.showAntennaPosition = [this] {
        if (p_->dialogs && p_->dialogs->F_KRO)
            p_->dialogs->F_KRO->showAntennaPosition(p_->model.AntennaPosition);
    };
    reportHooks.kroHost = [this](const QString& host) {
        // The datagrams go only where the rule lets them: the bridge's own network, or loopback.
        const std::string reported = host.toStdString();
        if (antenna::acceptReportedAddress(reported, options_.bridge.host))
            p_->antenna->setTarget(reported, options_.kro.port);
    };
    reportHooks.kroRelay = [this](uint8_t x) {
        return p_->pageReports && p_->pageReports->sendAntennaRelay(x);
    };
    p.dispatcher =
        std::make_unique<FrameDispatcher>(p.state, p.model, p.required(frameHooks), p.required(reportHooks));

    // The dialog forms stand over the main form; the settings pages enter the page table.
    FormContext dialogContext;
    dialogContext.mainForm = p.form.get();
    dialogContext.link.append = [this](const std::vector<uint8_t>& record, LimitPolicy policy) {
        return p_->startup->send(record, policy);
    };
    dialogContext.link.showMessage = [this](const QString& text) { p_->message->notify(text); };
    p.required(dialogContext.link);
    dialogContext.state = &p.state;
    DialogHooks dialogHooks;
    // Setup's "Software Update" shows the update dialog (an application-modal form) over every other form,
    // the Setup page included, which stays on top of the main form.
    dialogHooks.openUpdate = [this] {
        TF_Update* update = p_->update;
        if (!update) return;
        if (!update->isVisible()) update->setWindowFlag(Qt::WindowStaysOnTopHint);
        update->show();
        update->raise();
        update->activateWindow();
    };
    dialogHooks.rebuildGrid = [this] { p_->spectrum->RebuildGrid(); };
    dialogHooks.updateThresholdLine = [this] { p_->spectrum->UpdateThresholdLine(); };
    dialogHooks.displayEvent = [this] { p_->startup->setDisplayEvent(); };
    // "Set + Close": the bridge restarts with its new settings, so the link quality starts again from 0.
    dialogHooks.wifiSetAndClose = [this] {
        p_->model.LWiFi.setText("0%");
        p_->model.PBWiFi.setValue(0);
        applyModel();
    };
    p.recorderLinks = std::make_unique<RecorderLinks>(*this, p);
    p.dialogs = createDialogs(dialogContext, p.pages, p.required(std::move(dialogHooks)), *p.recorderLinks,
                              p.model, p.antennaPort);

    // Page, selection and identification reports.
    PageReportHooks pageHooks;
    pageHooks.setMainControlsEnabled = [this](bool enabled) {
        for (QWidget* w : p_->form->layoutControls()) {
            if (enabled || !staysEnabledWhilePageOpen(w->objectName().toStdString())) w->setEnabled(enabled);
        }
        p_->form->S_Pitch->setEnabled(false);  // the grip dot never takes a touch
    };
    pageHooks.setRecorderKeyEnabled = [this](bool enabled) { p_->form->B_Recorder->setEnabled(enabled); };
    pageHooks.setFieldFocus = [this](int tag, bool focused) {
        // The focus moving to a field is answered like a touch on it; losing it lets the next one count.
        if (p_->controls) p_->controls->fieldFocus(tag, focused);
    };
    pageHooks.setFieldStyle = [this](int tag, const QString& style) { p_->form->setFieldStyle(tag, style); };
    pageHooks.setSyncSidebandVisible = [this](bool visible) { p_->form->LSYNCSB->setVisible(visible); };
    pageHooks.setAntennaDialFills = [this](uint32_t pitch, uint32_t pitch1) {
        p_->dialogs->F_KRO->setDialFills(pitch, pitch1);
    };
    pageHooks.setDeviceLine = [this](const QString& text) { p_->form->LWLANDevice->setText(text); };
    pageHooks.turnKnob = [this](double radians) {
        if (p_->controls) p_->controls->deviceTurn(radians);
    };
    pageHooks.updateDialogVisible = [this] { return p_->update && p_->update->isVisible(); };
    pageHooks.mapPath = [this](std::string_view dosPath) { return p_->drives->map(dosPath); };
    pageHooks.sendToAntenna = [this](const uint8_t* data, size_t size) {
        return p_->antenna->send(data, size);
    };
    p.pageReports = std::make_unique<PageReports>(p.state, p.model, p.pages, p.required(pageHooks));
    p.dispatcher->setPageItemHandler(p.pageReports.get());
    p.dispatcher->setDialogPages(&p.pages);

    LinkPanelHooks linkPanelHooks;
    linkPanelHooks.figures = [this] { return linkFigures(); };
    linkPanelHooks.formScale = [this] { return p_->form->layoutScale(); };
    p.linkPanel = new LinkPanel(p.form.get(), p.required(std::move(linkPanelHooks)));

    wireForm();
    p.required(*p.form);
    if (!p.missingHooks.empty()) {
        for (const std::string& name : p.missingHooks)
            std::fprintf(stderr, "kvestra: required hook left empty: %s\n", name.c_str());
        return false;
    }
    p.form->showAs(options_.windowed ? TFMain::Display::Windowed : TFMain::Display::FullScreen);
    p.startup->start();
    recorderDone(p.recorder->findNextFile(), false);
    if (!options_.screenshot.empty())
        QTimer::singleShot(options_.screenshotAfterS * 1000, this, &Program::takeScreenshot);
    if (options_.statsEveryS > 0) {
        auto* stats = new QTimer(this);
        connect(stats, &QTimer::timeout, this, [this] { logLine(formatLinkFigures(linkFigures())); });
        stats->start(options_.statsEveryS * 1000);
    }
    return true;
}

const TReceiverState& Program::state() const { return p_->state; }
const MainScreenModel& Program::model() const { return p_->model; }
const std::vector<std::string>& Program::missingHooks() const { return p_->missingHooks; }

LinkFigures Program::linkFigures() const {
    const Parts& p = *p_;
    LinkFigures f = p.startup->linkStats().snapshot(LinkStats::steadyNs());
    if (const FrameCutter* cutter = p.startup->frameCutter()) f.framesDroppedBusy = cutter->framesDropped();
    f.blocksAcknowledged = p.dispatcher->acknowledged();
    f.blocksRepeated = p.dispatcher->reassembly().repeats();
    if (const TCommandQueue* queue = p.startup->queue()) {
        f.commandsWaiting = queue->count();
        f.commandsRefused = queue->turnedAway();
    }
    f.ringFillPercent = p.ring->queued() * 100 / PlaybackRing::kBuffers;
    f.ringPlaying = p.ring->playing();
    f.ringUnderruns = p.ring->underruns();
    return f;
}

void Program::openLinkPanel() {
    if (p_->linkPanel) p_->linkPanel->open();
}

void Program::stop() {
    if (!p_ || !p_->startup) return;
    p_->startup->stop();
    if (p_->simulator) p_->simulator->stop();
}

void Program::wireForm() {
    Parts& p = *p_;
    TFMain& f = *p.form;
    f.setBattery(p.battery.get());
    f.updateBatteryGauge();

    // The spectrum side paints itself from its model.
    auto* spectrumPanel = new SpectrumPanel(*p.spectrum);
    f.replaceControl("Panel2", spectrumPanel);
    auto* waterfallPanel = new WaterfallPanel(*p.spectrum);
    f.replaceControl("Panel3", waterfallPanel);
    for (PanelWidget* panel :
         {static_cast<PanelWidget*>(spectrumPanel), static_cast<PanelWidget*>(waterfallPanel)})
        panel->setRepaintRoute([&f, panel](const QRect& r) { f.repaintControl(panel, r); });
    // Beside the waterfall, the marks of its rows that span lost lines or a dropped link; under the tick
    // lines that share its place.
    auto* holes = new WaterfallHoleStrip(*p.spectrum, f.canvas());
    holes->setGeometry(WaterfallHoleStrip::place());
    holes->lower();
    f.replaceControl("Rxgrid1", new TickStrip(*p.spectrum, TickStrip::Kind::Top));
    f.replaceControl("Rxgrid2", new TickStrip(*p.spectrum, TickStrip::Kind::Middle));
    f.replaceControl("Rxgrid3", new TickStrip(*p.spectrum, TickStrip::Kind::Middle));
    // The scales around the panels are drawn from the receiver state in the refresher's rectangle.
    for (const char* name : {"Panel4", "Panel5", "Panel6", "Panel7"}) {
        const int tag = layout::findPlace(name)->tag;
        auto* scale = new PainterWidget(tag, [this, tag](QPainter& painter, const QRect& r) {
            QFont font = p_->form->EFreq1->font();
            font.setPixelSize(kScaleFontPx);
            painter.setFont(font);
            painter.setPen(QColor(0xFF, 0xFF, 0x00));
            const QRectF inner(QPointF(r.left() + 2, r.top() + 2),
                               QPointF(r.right() + 1 - 6, r.bottom() + 1 - 2));
            drawScale(tag, painter, inner, p_->state);
        });
        connect(scale, &PainterWidget::painted, this, [this, scale, tag](const QRegion& region) {
            if (p_->refresher && p_->form->paintCounts(scale, region) && p_->refresher->fieldPainted(tag)) {
                p_->startup->setDisplayEvent();
            }
        });
        f.replaceControl(name, scale);
    }
    // The level meter paints its pointer from the reported level.
    f.replaceControl("RPegel", new PainterWidget(-1, [this](QPainter& painter, const QRect& r) {
                         const uint32_t fill = p_->model.RPegel.Fill ? p_->model.RPegel.Fill : colour::Black;
                         paintLevelMeter(painter, r, argb(fill), p_->state.LevelMarker);
                     }));
    connect(p.spectrum.get(), &SpectrumModel::gridRebuilt, this, [this] {
        p_->model.mark(tag::Panel4, 2);
        p_->model.mark(tag::Panel6, 2);
        p_->startup->setDisplayEvent();
    });

    // A toolkit paint of a field asks the refresher to draw it again.
    f.onFieldPainted = [this](int tag) {
        if (p_->refresher && p_->refresher->fieldPainted(tag)) p_->startup->setDisplayEvent();
    };

    // Keys that send their button record; the device answers with reports (pressed states, dialogs).
    for (QPushButton* key : {f.B_Zero, f.B_Tune, f.B_Filter, f.B_Stereo, f.B_Lock, f.B_Setup, f.B_System,
                             f.EUndo, f.B_Mike, f.B_WiFi, f.B_Memory, f.B_Recorder}) {
        const int tag = key->property("Tag").toInt();
        connect(key, &QPushButton::clicked, this, [this, tag] { keyClicked(tag); });
    }
    connect(f.B_OFF, &QPushButton::clicked, this, &Program::offClicked);
    connect(f.B_Rec, &QPushButton::clicked, this, [this] { recorderDone(p_->recorder->toggle(), false); });

    // The main screen's answers to the operator: knob, wheel, fields, spectrum touches, sliders, lock.
    ControlsHooks controls;
    controls.send = [this](const std::vector<uint8_t>& record, LimitPolicy policy) {
        return p_->startup->send(record, policy);
    };
    controls.showMessage = [this](const QString& text) { p_->message->notify(text); };
    controls.displayEvent = [this] { p_->startup->setDisplayEvent(); };
    controls.memoryDialogVisible = [this] {
        return p_->dialogs->F_Memory && p_->dialogs->F_Memory->isVisible();
    };
    controls.openChoicePanel = [this](DoubleTap panel) {
        Dialogs& d = *p_->dialogs;
        ChoicePanel* shown = panel == DoubleTap::DemodulatorPanel ? static_cast<ChoicePanel*>(d.F_Demods)
                             : panel == DoubleTap::BandwidthPanel ? static_cast<ChoicePanel*>(d.F_BWs)
                             : panel == DoubleTap::StepPanel      ? static_cast<ChoicePanel*>(d.F_Steps)
                                                                  : nullptr;
        if (shown) shown->open();
    };
    controls.openLoopAntenna = [this] {
        if (p_->dialogs->F_KRO) p_->dialogs->F_KRO->show();
    };
    controls.closePageDialogs = [this] {
        for (int page : {page::Setup, page::System, page::Undo, page::Microphone, page::Memory, page::WiFi,
                         page::Recorder}) {
            if (auto* form = dynamic_cast<QWidget*>(p_->pages.at(page)); form && form->isVisible())
                form->close();
        }
    };
    controls.openLinkPanel = [this] { openLinkPanel(); };
    controls.setDabListEnabled = [this](bool enabled) {
        TF_DAB* dab = p_->dialogs->F_DAB;
        if (dab && dab->isVisible() && dab->LV_Prog) dab->LV_Prog->setEnabled(enabled);
    };
    p.controls = std::make_unique<MainControls>(f, p.state, p.model, p.required(std::move(controls)));
    // The waterfall's colours follow the contrast track bars whatever moved them, the operator or a report.
    // Connected after the controls: their change handler may still correct the value it is told of (the
    // low bar stays below the high one), and the colours take the value it leaves.
    const auto contrast = [this] {
        p_->spectrum->setContrast(p_->form->TBWFL->value(), p_->form->TBWFH->value());
    };
    for (QSlider* bar : {f.TBWFL, f.TBWFH}) connect(bar, &QSlider::valueChanged, this, contrast);
    contrast();
    // The dialogs that pass their wheel on to the tuning knob.
    for (QWidget* dialog : std::initializer_list<QWidget*>{
             p.dialogs->F_Setup, p.dialogs->F_System, p.dialogs->F_Mike, p.dialogs->F_Memory,
             p.dialogs->F_Undo, p.dialogs->F_DAB, p.dialogs->F_Recorder}) {
        if (dialog) p.controls->forwardWheel(dialog);
    }
}

void Program::handleFrame(const uint8_t* body, uint16_t tag, uint16_t length) {
    if (p_->handledFrames.missingBefore(tag) > 0) p_->spectrum->noteGap();
    p_->dispatcher->handleFrame(body, tag, length);
    applyModel();
}

void Program::refreshFields() {
    p_->refresher->run();
    applyModel();
}

void Program::applyModel() {
    p_->form->applyModel(p_->model, p_->modelSeen);
    if (p_->dialogs) {
        applyDialogModel(p_->model, p_->dialogModelSeen, {p_->dialogs->F_KRO, p_->dialogs->F_DAB});
    }
    applyUpdateModel(p_->model, p_->updateModelSeen, p_->update);
}

void Program::keyClicked(int tag) {
    const auto result = p_->startup->send(cmd::buttonRecord(uint16_t(tag)), LimitPolicy::Refuse);
    if (result == AppendResult::Refused) p_->message->notify(TCommandQueue::kFullMessage);
}

void Program::fieldTouched(int tag) {
    if (p_->controls) p_->controls->fieldFocus(tag, true);
}

void Program::recorderDone(const WavRecorder::Result& result, bool fromFrame) {
    Parts& p = *p_;
    const bool recording = p.recorder->recording();
    p.form->B_Rec->setChecked(recording);
    p.form->B_Rec->setProperty("Tag", recording ? 1 : 0);
    p.form->B_Recorder->setEnabled(!recording);
    if (result.fileTextChanged) p.form->E_File->setText(p.recorder->fileText());
    if (result.message.isEmpty()) return;
    if (fromFrame) {
        // Inside the frame handler a modal box would let further frames in before this one is done:
        // show it once the handler has returned.
        QTimer::singleShot(0, this, [this, message = result.message] { p_->message->notify(message); });
    } else {
        p.message->notify(result.message);
    }
}

const DriveMap& Program::RecorderLinks::drives() const { return *p_.drives; }

bool Program::RecorderLinks::recording() const { return p_.form->B_Rec->property("Tag").toInt() != 0; }

void Program::RecorderLinks::findNextRecordFile() {
    program_.recorderDone(p_.recorder->findNextFile(), false);
}

void Program::RecorderLinks::pauseLiveAudio() { p_.audio->pause(); }

void Program::RecorderLinks::resumeLiveAudio() { p_.audio->restart(); }

std::unique_ptr<AudioOut> Program::RecorderLinks::openPlaybackOutput() {
    // The same kind of output as the live audio, opened for the one recording; in the demo whose chosen
    // device could not open, the stand-in's kind.
    const auto* fallback = dynamic_cast<const FallbackAudioOut*>(p_.audio.get());
    if (fallback && fallback->usingStandIn()) return makeAudioOut("null");
    return makeAudioOut(program_.options_.audio);
}

bool Program::RecorderLinks::confirm(const QString& question) {
    return p_.message->showMessage(question) == 1;
}

void Program::offClicked() {
    if (p_->message->askShutdown() != 2) return;
    p_->power->powerOff();  // a refusal stays silent
}

void Program::takeScreenshot() {
    const QString file = QString::fromStdString(options_.screenshot);
    if (!p_->form->picture().save(file, "PNG")) {
        logLine("cannot write the screenshot " + options_.screenshot);
    }
    p_->form->close();
}

}  // namespace kv
