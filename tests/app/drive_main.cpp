// kvestra-drive: the real program in this process, worked like an operator for long runs and crash tests.
// It takes the program's own options (always a loopback --bridge and --kro) and its own:
//   --seconds N        run N seconds, then stop the program and print the figures (0: until SIGTERM/SIGINT)
//   --record           record the receiver's audio: press the record key once frames flow
//   --record-cycle S   stop the recording every S seconds and start the next; older files are deleted
//   --exercise         turn the knob, touch fields and the spectrum, open and close pages, all at random
//   --upload-every S   every S seconds (at random between S/2 and 3S/2) open Setup's software update and
//                      upload a firmware or driver image it finds on D: (written at the start)
//   --seed N           seed of the random actions
// Figures go to standard output as "drive: name=value" lines: the actions taken, the messages shown, the
// uploads and how they ended, the longest time the UI thread did not answer (and, from a watchdog thread,
// what it was doing when it was more than 100 ms late: "drive: stall-cause ..."), the resident memory over
// time and the time the stop took.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "dialogs/kro_dialog.h"
#include "dialogs/message_dialog.h"
#include "dialogs/page_form.h"
#include "dialogs/recorder_dialog.h"
#include "dialogs/setup_dialog.h"
#include "maintenance/update_form.h"
#include "screen/main_form.h"
#include "stall_watch.h"
#include "state/receiver_state.h"

namespace {

int signalPipe[2] = {-1, -1};
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &c, 1);
}

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figures {
    long actions = 0, knobTurns = 0, fieldTouches = 0, spectrumTouches = 0, pagesOpened = 0, pagesClosed = 0;
    long recordingsStarted = 0, recordingsStopped = 0, messages = 0;
    long uploadsStarted = 0, uploadsEnded = 0;
    double stallMaxMs = 0, ownStallMaxMs = 0;
    long stallsOver100Ms = 0, ownStallsOver100Ms = 0;
    long rssStartKb = 0, rssEndKb = 0, rssMaxKb = 0;
};

// The calling thread's run time and time spent waiting on a run queue, in nanoseconds.
struct Sched {
    uint64_t ranNs = 0, queuedNs = 0;
};
Sched uiThreadSched() {
    std::ifstream in("/proc/thread-self/schedstat");
    Sched s;
    in >> s.ranNs >> s.queuedNs;
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 0, recordCycle = 0, uploadEvery = 0;
    unsigned seed = 1;
    bool record = false, exercise = false;
    std::vector<std::string> programArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (a == "--record-cycle" && i + 1 < argc) {
            recordCycle = std::atoi(argv[++i]);
        } else if (a == "--upload-every" && i + 1 < argc) {
            uploadEvery = std::atoi(argv[++i]);
        } else if (a == "--seed" && i + 1 < argc) {
            seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--record") {
            record = true;
        } else if (a == "--exercise") {
            exercise = true;
        } else {
            programArgs.push_back(a);
        }
    }
    const kv::ParseResult parsed = kv::parseCommandLine(programArgs);
    if (!parsed.ok) {
        std::fprintf(stderr, "kvestra-drive: %s\n", parsed.error.c_str());
        return 2;
    }
    const bool loopback =
        parsed.options.bridge.host.rfind("127.", 0) == 0 && parsed.options.kro.host.rfind("127.", 0) == 0;
    if (parsed.options.drivesDir.empty() || (!parsed.options.simulate && !loopback)) {
        std::fprintf(stderr,
                     "kvestra-drive: needs --drives and loopback --bridge and --kro (or --simulate)\n");
        return 2;
    }

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &app, [] { QApplication::exit(0); });

    Figures fig;
    kv::Program program(parsed.options);
    if (!program.start()) return 1;
    kv::TFMain* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<kv::TFMain*>(w)) form = f;
    if (!form) return 1;
    std::printf("drive: started pid=%d\n", int(getpid()));
    std::fflush(stdout);

    QElapsedTimer clock;
    clock.start();
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    auto pick = [&](auto const& list) { return list[random() % list.size()]; };
    auto click = [](QWidget* w) {
        if (w && w->isVisible() && w->isEnabled())
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    };
    auto wheel = [](QWidget* w, bool up) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };

    // The UI thread's answer: a 10 ms timer whose late ticks are the time the thread did not answer.
    // Each late tick is split by the thread's scheduler figures: time it ran, time it waited for a CPU
    // (another process had it: on a loaded machine that is not the program's doing) and the rest (asleep,
    // blocked on a lock or the disk).
    // A watchdog thread tells what the thread was doing when a beat is more than 100 ms late.
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(10);
    qint64 lastBeat = clock.elapsed();
    Sched lastSched = uiThreadSched();
    auto watch = std::make_unique<kv::drive::StallWatch>(10, 100, [&clock](const kv::drive::StallReport& r) {
        if (clock.elapsed() < 5000) return;  // start-up
        std::printf("drive: stall-cause at=%.1fs %s\n", clock.elapsed() / 1000.0, r.text().c_str());
        std::fflush(stdout);
    });
    QObject::connect(&beat, &QTimer::timeout, [&] {
        watch->beat();
        const qint64 now = clock.elapsed();
        const Sched sched = uiThreadSched();
        const double late = double(now - lastBeat - 10);
        const double ranMs = double(sched.ranNs - lastSched.ranNs) / 1e6;
        const double queuedMs = double(sched.queuedNs - lastSched.queuedNs) / 1e6;
        lastBeat = now;
        lastSched = sched;
        if (now < 5000) return;  // start-up
        fig.stallMaxMs = std::max(fig.stallMaxMs, late);
        const double own = std::max(0.0, late - queuedMs);  // late, less the wait for a CPU
        fig.ownStallMaxMs = std::max(fig.ownStallMaxMs, own);
        if (own > 100) ++fig.ownStallsOver100Ms;
        if (late > 100) {
            ++fig.stallsOver100Ms;
            std::printf("drive: stall at=%.1fs ms=%.0f ran_ms=%.0f waited_for_cpu_ms=%.0f\n", now / 1000.0,
                        late, ranMs, queuedMs);
            std::fflush(stdout);
        }
    });
    beat.start();

    // Resident memory once a minute.
    QTimer memory;
    memory.setInterval(60000);
    QObject::connect(&memory, &QTimer::timeout, [&] {
        const long kb = residentKb();
        if (fig.rssStartKb == 0) fig.rssStartKb = kb;  // after the first minute: caches and pools are filled
        fig.rssMaxKb = std::max(fig.rssMaxKb, kb);
        std::ifstream loadavg("/proc/loadavg");
        double load = 0;
        loadavg >> load;
        std::printf("drive: rss at=%.0fs kb=%ld load=%.2f\n", clock.elapsed() / 1000.0, kb, load);
        std::fflush(stdout);
    });
    memory.start();

    // Messages are answered like an operator would, a moment after they show.
    QTimer answer;
    answer.setInterval(300);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = form->findChild<kv::TF_Message*>();
        if (!box) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<kv::TF_Message*>(w)) box = m;
        }
        if (box && box->isVisible()) {
            ++fig.messages;
            std::printf("drive: message at=%.1fs text=%s\n", clock.elapsed() / 1000.0,
                        box->Message ? box->Message->text().toStdString().c_str() : "");
            std::fflush(stdout);
            click(box->B_OK->isVisible() ? box->B_OK : box->B_Cancel);
        }
    });
    answer.start();

    // The recording: started once frames flow, cycled, older files deleted so the drive never fills.
    qint64 recordingSince = -1;
    const QString wavFolder = QString::fromStdString(parsed.options.drivesDir) + "/C/WAV";
    QTimer recorder;
    recorder.setInterval(500);
    QObject::connect(&recorder, &QTimer::timeout, [&] {
        const bool recording = form->B_Rec->isChecked();
        if (recording && recordingSince < 0) recordingSince = clock.elapsed();
        if (!recording && recordingSince >= 0) recordingSince = -1;
        if (!recording && program.state().Frequency != 0 && form->B_Rec->isEnabled()) {
            QDir folder(wavFolder);
            const QFileInfoList files = folder.entryInfoList({"*.WAV"}, QDir::Files, QDir::Time);
            for (int i = 2; i < files.size(); ++i) QFile::remove(files[i].filePath());
            click(form->B_Rec);
            if (form->B_Rec->isChecked()) {
                ++fig.recordingsStarted;
                recordingSince = clock.elapsed();
                std::printf("drive: recording at=%.1fs file=%s\n", clock.elapsed() / 1000.0,
                            form->E_File->text().toStdString().c_str());
                std::fflush(stdout);
            }
        } else if (recording && recordCycle > 0 && clock.elapsed() - recordingSince > recordCycle * 1000) {
            click(form->B_Rec);
            if (!form->B_Rec->isChecked()) ++fig.recordingsStopped;
        }
    });
    if (record) recorder.start();

    // Software updates now and then: the images wait on D:; Setup's "Software Update" opens the dialog, a
    // target is picked and started; once the upload has ended (its message answered above) the dialog is
    // closed again. An upload that never ends is a fault the figures show (uploads_started > uploads_ended).
    kv::TF_Update* update = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* u = qobject_cast<kv::TF_Update*>(w)) update = u;
    if (uploadEvery > 0) {
        const QString d = QString::fromStdString(parsed.options.drivesDir) + "/D";
        QDir().mkpath(d);
        for (const auto& [name, size] : {std::pair{"ZELKO_FW.RPD", 24000 + int(random() % 20000)},
                                         std::pair{"ZELKO_WF.BIN", 12000 + int(random() % 20000)}}) {
            QFile f(d + "/" + name);
            QByteArray bytes(size, 0);
            for (auto& b : bytes) b = char(random());
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != size) {
                std::fprintf(stderr, "kvestra-drive: cannot write %s\n", qPrintable(f.fileName()));
                return 1;
            }
        }
    }
    auto nextUploadIn = [&] {
        return qint64(uploadEvery) * 500 + qint64(random() % unsigned(uploadEvery * 1000 + 1));
    };
    qint64 uploadDue = uploadEvery > 0 ? nextUploadIn() : 0;
    bool uploading = false;      // an upload this drive started has not ended yet
    qint64 uploadOpenedAt = -1;  // the dialog was opened for an upload at this time
    QTimer uploads;
    uploads.setInterval(1000);
    QObject::connect(&uploads, &QTimer::timeout, [&] {
        if (!update) return;
        const qint64 now = clock.elapsed();
        const bool running = update->upload().running();
        if (uploading && !running) {
            uploading = false;
            ++fig.uploadsEnded;
            std::printf("drive: upload-ended at=%.1fs\n", now / 1000.0);
            std::fflush(stdout);
        }
        if (update->isVisible()) {
            if (running) return;
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != update) return;  // a message first
            // Not started yet: the link lamp must turn green first; give it up after 30 s.
            if (uploadOpenedAt >= 0 && now - uploadOpenedAt < 30000) {
                if (!update->linkReady()) return;
                QRadioButton* target = chance(50) ? update->RB_kVestra : update->RB_WiFi;
                click(target);
                click(update->B_Start);
                uploadOpenedAt = -1;
                if (update->upload().running()) {
                    uploading = true;
                    ++fig.uploadsStarted;
                    std::printf("drive: upload-started at=%.1fs target=%s\n", now / 1000.0,
                                target == update->RB_kVestra ? "firmware" : "driver");
                    std::fflush(stdout);
                }
                return;
            }
            uploadOpenedAt = -1;
            click(update->B_Close);
            return;
        }
        if (now < uploadDue || QApplication::activeModalWidget()) return;
        auto* setup = form->findChild<kv::TF_Setup*>();
        if (setup && setup->isVisible()) {
            click(setup->B_Update);
            if (update->isVisible()) {
                uploadOpenedAt = now;
                uploadDue = now + nextUploadIn();
            }
        } else {
            click(form->B_Setup);  // the device answers with the page
        }
    });
    if (uploadEvery > 0) uploads.start();

    // The operator's hands.
    const std::vector<QPushButton*> pageKeys = {form->B_Setup, form->B_System, form->B_Mike,
                                                form->B_WiFi,  form->B_Memory, form->EUndo};
    const std::vector<QWidget*> fields = {form->EFreq1,  form->EBW,  form->EShift, form->ENotchW, form->EAGCL,
                                          form->EThresh, form->EDNR, form->ESpan,  form->EStepsRX};
    QTimer hands;
    hands.setInterval(200);
    QObject::connect(&hands, &QTimer::timeout, [&] {
        // A modal box takes every touch: nothing else until it is answered.
        if (QApplication::activeModalWidget()) return;
        ++fig.actions;
        // An open page: mostly turn the knob in it, sometimes close it.
        for (auto* page : form->findChildren<kv::PageForm*>()) {
            if (!page->isVisible() || qobject_cast<kv::TF_Recorder*>(page)) continue;
            if (chance(30)) {
                // The page's close key; the undo page closes by "Cancel", the memory page by Esc (twice).
                QPushButton* close = page->closeKey();
                for (const char* name : {"B_Esc", "Button1"})
                    if (!close) close = page->findChild<QPushButton*>(name);
                click(close);
                ++fig.pagesClosed;
            } else {
                wheel(page, chance(50));
                ++fig.knobTurns;
            }
            return;
        }
        auto* kro = form->findChild<kv::TF_KRO*>();
        if (kro && kro->isVisible()) {
            if (chance(40)) {
                click(kro->B_Close);
                ++fig.pagesClosed;
            } else {
                wheel(kro, chance(50));
                ++fig.knobTurns;
            }
            return;
        }
        const int what = int(random() % 100);
        if (what < 50) {
            for (int i = int(random() % 4) + 1; i > 0; --i) wheel(form->S_Geber, chance(50));
            ++fig.knobTurns;
        } else if (what < 75) {
            click(pick(fields));
            ++fig.fieldTouches;
        } else if (what < 85) {
            QWidget* spectrum = form->Panel2;
            if (spectrum && spectrum->isVisible()) {
                QTest::mouseClick(
                    spectrum, Qt::LeftButton, Qt::NoModifier,
                    QPoint(int(random() % unsigned(std::max(1, spectrum->width()))), spectrum->height() / 2));
                ++fig.spectrumTouches;
            }
        } else if (what < 97) {
            click(pick(pageKeys));
            ++fig.pagesOpened;
        } else {
            click(form->B_KRO);
            ++fig.pagesOpened;
        }
    });
    if (exercise) hands.start();

    if (seconds > 0) QTimer::singleShot(seconds * 1000, &app, [] { QApplication::exit(0); });
    app.exec();

    beat.stop();
    watch.reset();  // no beats from here on
    hands.stop();
    uploads.stop();
    recorder.stop();
    answer.stop();
    fig.rssEndKb = residentKb();
    if (fig.rssStartKb == 0) fig.rssStartKb = fig.rssEndKb;
    fig.rssMaxKb = std::max(fig.rssMaxKb, fig.rssEndKb);
    QElapsedTimer stopping;
    stopping.start();
    program.stop();
    const qint64 stopMs = stopping.elapsed();
    std::printf(
        "drive: seconds=%.0f actions=%ld knob_turns=%ld field_touches=%ld spectrum_touches=%ld "
        "pages_opened=%ld "
        "pages_closed=%ld recordings_started=%ld recordings_stopped=%ld messages=%ld uploads_started=%ld "
        "uploads_ended=%ld\n",
        clock.elapsed() / 1000.0, fig.actions, fig.knobTurns, fig.fieldTouches, fig.spectrumTouches,
        fig.pagesOpened, fig.pagesClosed, fig.recordingsStarted, fig.recordingsStopped, fig.messages,
        fig.uploadsStarted, fig.uploadsEnded);
    std::printf(
        "drive: ui_stall_max_ms=%.0f ui_stalls_over_100ms=%ld ui_own_stall_max_ms=%.0f "
        "ui_own_stalls_over_100ms=%ld rss_start_kb=%ld rss_end_kb=%ld rss_max_kb=%ld stop_ms=%lld\n",
        fig.stallMaxMs, fig.stallsOver100Ms, fig.ownStallMaxMs, fig.ownStallsOver100Ms, fig.rssStartKb,
        fig.rssEndKb, fig.rssMaxKb, (long long)stopMs);
    std::fflush(stdout);
    return 0;
}
