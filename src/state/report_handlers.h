// Handlers of the main-screen parameter reports (item kind 0xF5, page 0): each stores what the report
// carries in the receiver state and applies its effects to the main-screen model.
#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "state/dab_picture.h"
#include "state/main_screen_model.h"
#include "state/receiver_state.h"
#include "state/state_hooks.h"
#include "state/word_view.h"

namespace kv {

// What a walk of one report block leaves for the frame handler.
struct WalkResult {
    bool redrawWanted = false;       // a main-screen field was marked for redraw
    bool failed = false;             // the walk ended by a failure: the block is not acknowledged
    std::optional<QString> message;  // the message box to show once the block is done
};

class ReportHandlers {
  public:
    static constexpr int kEndWalk = -1;
    static constexpr int kFailed = -2;

    ReportHandlers(TReceiverState& state, MainScreenModel& model, const ReportHooks& hooks,
                   const QLocale& locale = QLocale::system());

    // A main-screen parameter report: `item` is its item word, `values` the words after it up to the end
    // of the block. Returns the value words used, or kEndWalk when the report needs more words than the
    // block holds (nothing of it is applied).
    int handle(uint32_t item, WordView values, WalkResult& result);

    // Value words the report needs, given the words that follow (0 when they cannot tell yet).
    static int64_t wordsNeeded(uint8_t number, WordView values);

    DabPicture& picture() { return picture_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }

  private:
    void frequency(uint32_t item, WordView v, WalkResult& r);
    void levelTexts(WordView v);
    void modulation(uint8_t lo);
    void filterTexts();
    void broadcastTexts(uint8_t number, WordView v);
    void positionTexts(uint8_t number, WordView v);
    void loopAntenna(uint8_t number, WordView v);
    void dabData(WordView v);
    // Moves a slider to a reported value without echo; returns its value afterwards.
    double moveSlider(ControlState& slider, uint32_t v);
    void mark(int tag, uint8_t m, WalkResult& r, bool redraw = true);
    QString levelText(int32_t tenths) const;
    QString oneDecimal(double v) const;

    TReceiverState& s_;
    MainScreenModel& m_;
    const ReportHooks& hooks_;
    QLocale locale_;
    DabPicture picture_;
};

// The four level-scale labels (LM120dBm, LM80dBm, LM40dBm, L0dBm) for the level unit and the tuned
// frequency (0.1 Hz): the scale moves down by 20 dB above 30 MHz.
std::array<const char*, 4> levelScaleTexts(bool dbuv, int32_t frequency);

// The text in at most `max` bytes, up to the first zero byte (single-byte characters).
QString reportText(const uint8_t* bytes, size_t max);

}  // namespace kv
