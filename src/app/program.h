// The whole program put together: the main form and the message box, the platform pieces chosen by the
// command line, the receiver state with its frame dispatcher and refresher, the spectrum panels, and the
// start-up that creates the link. main() makes one and runs the event loop.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "audio/wav_recorder.h"
#include "link/link_stats.h"

namespace kv {

struct MainScreenModel;
struct TReceiverState;

class Program : public QObject {
    Q_OBJECT
  public:
    explicit Program(Options options);
    ~Program() override;

    // Shows the main form and runs start-up. Returns false when the program cannot run at all (message
    // on stderr); an audio failure is not such a case.
    bool start();
    // The stop sequence; called once the main form has closed, before the application goes.
    void stop();

    // What the device has reported and what the screen shows of it (read-only, for end-to-end checks).
    const TReceiverState& state() const;
    const MainScreenModel& model() const;
    // The required hooks start() found empty ("group.name"); start() refuses to run with any.
    const std::vector<std::string>& missingHooks() const;
    // The link's figures now, gathered from the parts that count them (UI thread).
    LinkFigures linkFigures() const;

  private:
    struct Parts;
    class RecorderLinks;
    void wireForm();
    void handleFrame(const uint8_t* body, uint16_t tag, uint16_t length);
    void refreshFields();
    void applyModel();
    void keyClicked(int tag);
    void fieldTouched(int tag);
    void offClicked();
    // Shows what a recorder action asks for: the record key's state, the file field, a message.
    void recorderDone(const WavRecorder::Result& result, bool fromFrame);
    void takeScreenshot();
    void openLinkPanel();

    Options options_;
    std::unique_ptr<Parts> p_;
};

}  // namespace kv
