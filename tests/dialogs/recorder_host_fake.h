// The program around the recorder page, for tests: drives C: and D: in a temporary folder (D: may be
// taken away), a record key, the live audio's pause and resume, null sound outputs for playback, and the
// answer the message box's question gets.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "dialogs/recorder_dialog.h"
#include "platform/audio_out_null.h"
#include "platform/drives.h"
#include "support/temp_dir.h"

namespace kv::test {

class RecorderHostFake : public RecorderHost {
  public:
    TempDir dir{"kv-recorder"};
    bool usbDrive = true;  // D: is there
    bool mainRecording = false;
    bool confirmAnswer = true;
    bool outputAvailable = true;
    std::vector<QString> questions;
    int nextFileSearches = 0;
    int pauses = 0, resumes = 0;

    RecorderHostFake() {
        std::filesystem::create_directories(c() / "WAV");
        std::filesystem::create_directories(d());
    }
    std::filesystem::path c() const { return dir.path() / "C"; }
    std::filesystem::path d() const { return dir.path() / "D"; }

    const DriveMap& drives() const override { return usbDrive ? withUsb_ : withoutUsb_; }
    bool recording() const override { return mainRecording; }
    void findNextRecordFile() override { ++nextFileSearches; }
    void pauseLiveAudio() override { ++pauses; }
    void resumeLiveAudio() override { ++resumes; }
    std::unique_ptr<AudioOut> openPlaybackOutput() override {
        if (!outputAvailable) return nullptr;
        return std::make_unique<NullAudioOut>();
    }
    bool confirm(const QString& question) override {
        questions.push_back(question);
        return confirmAnswer;
    }

  private:
    FolderDriveMap withUsb_{c(), d()};
    FolderDriveMap withoutUsb_{c()};
};

}  // namespace kv::test
