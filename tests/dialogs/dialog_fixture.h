// A small fixture for the dialog tests: a send queue stand-in that records what the forms queue, the
// message box stand-in, a receiver state and the page table with every dialog in it.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialogs.h"
#include "recorder_host_fake.h"
#include "state/main_screen_model.h"

namespace kv::test {

struct Sent {
    std::vector<uint8_t> bytes;
    LimitPolicy policy;
};

// The rotator and the main form as the loop-antenna dialog reaches them.
struct AntennaPortRecorder : LoopAntennaPort {
    std::vector<antenna::Datagram> datagrams;
    int focusTaken = 0;
    bool sendDatagram(const antenna::Datagram& d) override {
        datagrams.push_back(d);
        return true;
    }
    void focusAntennaKey() override { ++focusTaken; }
};

struct DialogFixture {
    TReceiverState state;
    MainScreenModel model;
    AntennaPortRecorder antenna;
    PageTable pages;
    std::vector<Sent> sent;
    std::vector<QString> messages;
    bool queueFull = false;  // the queue refuses (or drops) what its policy lets it
    // How often the dialogs asked for the main screen's grid, threshold line and refresher.
    int gridRebuilds = 0, thresholdLines = 0, displayEvents = 0, updateOpened = 0;
    RecorderHostFake recorder;
    std::unique_ptr<Dialogs> dialogs;

    DialogFixture() {
        FormContext context;
        context.link.append = [this](const std::vector<uint8_t>& bytes, LimitPolicy policy) {
            if (queueFull && policy == LimitPolicy::Refuse) return AppendResult::Refused;
            if (queueFull && policy == LimitPolicy::Drop) return AppendResult::Dropped;
            sent.push_back({bytes, policy});
            return AppendResult::Queued;
        };
        context.link.showMessage = [this](const QString& text) { messages.push_back(text); };
        context.state = &state;
        context.numbers = NumberFormat(QLocale::c());
        DialogHooks hooks;
        hooks.openUpdate = [this] { ++updateOpened; };
        hooks.wifiSetAndClose = [] {};
        hooks.rebuildGrid = [this] { ++gridRebuilds; };
        hooks.updateThresholdLine = [this] { ++thresholdLines; };
        hooks.displayEvent = [this] { ++displayEvents; };
        dialogs = createDialogs(context, pages, std::move(hooks), recorder, model, antenna);
    }
};

// The little-endian bytes of report words, kept alive for a WordView.
struct Words {
    std::vector<uint8_t> bytes;
    explicit Words(std::initializer_list<uint32_t> words) {
        for (uint32_t w : words)
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    }
    Words(std::initializer_list<uint32_t> words, const std::vector<uint8_t>& tail) : Words(words) {
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        while (bytes.size() % 4) bytes.push_back(0);
    }
    WordView view() const { return WordView(bytes.data(), bytes.size() / 4); }
};

// A left press at `at` in the widget's coordinates, as a finger or the mouse gives it.
inline void press(QWidget* w, QPoint at = QPoint(5, 5)) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace kv::test
