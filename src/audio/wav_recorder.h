// Recording of the receiver's audio into numbered WAV files "C:\WAV\File<n>.WAV" (n = 0..199): the record
// key's start and stop, the append of each frame's audio block, the file field's texts and the messages for
// the user. No widgets here: every action returns what the caller has to show.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "audio/record_file.h"

namespace kv {

class DriveMap;

class WavRecorder {
  public:
    static constexpr int kMaxFiles = 200;
    static constexpr int kIndexAfterCreateError = 256;    // every later start reports no space
    static constexpr int64_t kMaxBytes = 1073741824;      // a recording stops once it has more
    static constexpr int64_t kMinFreeBytes = 1200000000;  // a start needs more free space than this
    static constexpr size_t kBlockBytes = 2048;
    static constexpr int kHeaderRefreshBlocks = 80;  // the header's sizes follow every second of audio
    static constexpr uint32_t kProgressEveryFrames = 32;

    // Texts shown to the user.
    static inline const QString kCantCreateDirectory = QStringLiteral("Can't create directory!");
    static inline const QString kNoSpace = QStringLiteral("No Space for new File!");
    static inline const QString kCreateError = QStringLiteral("Error on creating File!");
    static inline const QString kWriteError = QStringLiteral("Error on writing File!");
    static inline const QString kNoSpaceForFile = QStringLiteral("No space for new File!");  // file field

    // Where the recordings live: the real path of a device-style path ("C:\WAV\File3.WAV"; nothing when the
    // drive is absent) and the free space of the recording drive (nothing when unknown).
    struct Drive {
        std::function<std::optional<std::filesystem::path>(std::string_view dosPath)> map;
        std::function<std::optional<uint64_t>()> freeBytes;
    };
    // Drive C: of `drives`, which must outlive the recorder.
    static Drive driveOf(const DriveMap& drives);

    using FileFactory = std::function<std::unique_ptr<RecordFile>(const std::filesystem::path&)>;

    // The largest audio size a WAV header can count (its RIFF size, audio + 36, is 32 bits), in whole blocks.
    static constexpr uint64_t kWavLimitBytes = (0xFFFFFFFFull - 36) / kBlockBytes * kBlockBytes;
    struct Limits {
        int64_t stopAfter = kMaxBytes;        // a recording stops once its file holds more audio
        uint64_t fileBytes = kWavLimitBytes;  // a file never holds more: the recording goes on in the next
    };

    // What an action asks of the screen.
    struct Result {
        QString message;               // for the message dialog; empty when there is none
        bool fileTextChanged = false;  // the file field should now show fileText()
        bool operator==(const Result&) const = default;
    };

    explicit WavRecorder(Drive drive, QLocale locale = QLocale(), FileFactory create = createRecordFile);
    WavRecorder(Drive drive, QLocale locale, FileFactory create, Limits limits);
    ~WavRecorder();  // a recording still running is stopped and its header completed
    WavRecorder(const WavRecorder&) = delete;
    WavRecorder& operator=(const WavRecorder&) = delete;

    // The record key: starts a recording when idle, stops the running one otherwise.
    Result toggle();
    // Stops a running recording (program exit); nothing when idle.
    Result stop();
    // The audio block of one frame (kBlockBytes) and the frame counter of the link quality count.
    // Appends while recording, shows the progress every 32nd frame and stops the recording past 1 GiB. A
    // block that would take the file past what its header can count starts the next free file instead.
    Result writeBlock(const uint8_t* block, uint32_t frameCounter);
    // Next file number from 0 (start-up, and when the recorder dialog closes); nothing while recording.
    Result findNextFile();

    bool recording() const { return file_ != nullptr; }
    int recordFileIndex() const { return index_; }
    QString recordFileName() const { return fileName(nameIndex_); }
    int64_t recordedBytes() const { return recorded_; }
    QString fileText() const { return fileText_; }

    // "C:\WAV\File<n>.WAV"
    static QString fileName(int n);
    static constexpr const char* kFolder = "C:\\WAV";

  private:
    bool fileExists(int n) const;
    int firstFree(int from) const;
    void setNextFileText();
    bool folderReady() const;
    Result start();
    // Completes the running recording; `why` ends the log line ("by the record key").
    Result finish(bool failed, const char* why);

    Drive drive_;
    QLocale locale_;
    FileFactory create_;
    Limits limits_;
    std::unique_ptr<RecordFile> file_;
    int index_ = 0;      // RecordFileIndex
    int nameIndex_ = 0;  // number in RecordFileName (the last one tried)
    int64_t recorded_ = 0;
    int blocksSinceHeader_ = 0;
    QString fileText_;
};

}  // namespace kv
