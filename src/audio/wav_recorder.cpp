/*
 * Runs recordings as a small state machine around file_, which is null while idle. start takes the
 * first free number, checks the folder and the free space, and creates the file with a zero-size
 * header. writeBlock appends blocks, rewrites the header every second, rolls over to a new file at
 * the header's limit, and stops past stopAfter. finish cuts a failed file back to whole blocks,
 * writes the final header, closes the file and moves index_ to the next free number. Each action
 * returns a Result telling the caller whether to show a message and whether fileText_ changed.
 */
#include "audio/wav_recorder.h"

#include <system_error>

#include "audio/wav_header.h"
#include "platform/drives.h"
#include "platform/log.h"

namespace kv {

WavRecorder::Drive WavRecorder::driveOf(const DriveMap& drives) {
    return Drive{[&drives](std::string_view dosPath) { return drives.map(dosPath); },
                 [&drives] { return drives.freeBytes('C'); }};
}

WavRecorder::WavRecorder(Drive drive, QLocale locale, FileFactory create)
    : WavRecorder(std::move(drive), std::move(locale), std::move(create), Limits()) {}

WavRecorder::WavRecorder(Drive drive, QLocale locale, FileFactory create, Limits limits)
    : drive_(std::move(drive)), locale_(std::move(locale)), create_(std::move(create)), limits_(limits) {
    // A factory that is explicitly empty falls back to the real file.
    if (!create_) create_ = createRecordFile;
}

WavRecorder::~WavRecorder() { stop(); }

QString WavRecorder::fileName(int n) { return QStringLiteral("C:\\WAV\\File%1.WAV").arg(n); }

bool WavRecorder::fileExists(int n) const {
    if (!drive_.map) return false;
    auto path = drive_.map(fileName(n).toStdString());
    std::error_code ec;
    // A path that cannot be mapped, or an error while checking, counts as a free number.
    return path && std::filesystem::exists(*path, ec);
}

int WavRecorder::firstFree(int from) const {
    // Returns kMaxFiles when every number from `from` up to 199 is taken.
    for (int n = std::max(from, 0); n < kMaxFiles; ++n)
        if (!fileExists(n)) return n;
    return kMaxFiles;
}

void WavRecorder::setNextFileText() {
    fileText_ = index_ < kMaxFiles ? QStringLiteral("Next File: File%1").arg(index_) : kNoSpaceForFile;
}

WavRecorder::Result WavRecorder::findNextFile() {
    if (recording()) return {};
    index_ = firstFree(0);
    // Capped at 199, so recordFileName names a number in range even when no number is free.
    nameIndex_ = std::min(index_, kMaxFiles - 1);
    setNextFileText();
    return Result{{}, true};
}

bool WavRecorder::folderReady() const {
    auto folder = drive_.map ? drive_.map(kFolder) : std::nullopt;
    if (!folder) return false;
    std::error_code ec;
    if (std::filesystem::is_directory(*folder, ec)) return true;
    // Creates only the last folder level; a missing parent makes this fail.
    return std::filesystem::create_directory(*folder, ec) && !ec;
}

WavRecorder::Result WavRecorder::toggle() {
    return recording() ? finish(false, "by the record key") : start();
}

WavRecorder::Result WavRecorder::stop() {
    return recording() ? finish(false, "as the program ends") : Result{};
}

WavRecorder::Result WavRecorder::start() {
    const auto refused = [](const QString& message) {
        logLine("recording: not started: " + message.toStdString());
        return Result{message, false};
    };
    if (!folderReady()) return refused(kCantCreateDirectory);
    const auto free = drive_.freeBytes ? drive_.freeBytes() : std::nullopt;
    // A file may have appeared under the next number since it was found (copied in, or left by another
    // program): never truncate it, take the next free number instead.
    if (index_ < kMaxFiles) index_ = firstFree(index_);
    // Unknown free space is refused, and so is exactly 1,200,000,000 bytes free. An index_ of
    // kIndexAfterCreateError skips the search above and is refused here until findNextFile resets
    // it.
    if (index_ >= kMaxFiles || !free || *free <= static_cast<uint64_t>(kMinFreeBytes))
        return refused(kNoSpace);

    nameIndex_ = index_;
    auto path = drive_.map(fileName(index_).toStdString());
    std::unique_ptr<RecordFile> file = path ? create_(*path) : nullptr;
    // The data size starts at zero; until the first refresh, the reader sizes such a file from its
    // length.
    const auto header = wav::header(0);
    if (!file || !file->append(header.data(), header.size())) {
        if (file) file->close();
        index_ = kIndexAfterCreateError;
        return refused(kCreateError);
    }
    logLine("recording: started " + fileName(index_).toStdString() + " (" + path->string() + ")");
    file_ = std::move(file);
    recorded_ = 0;
    blocksSinceHeader_ = 0;
    return {};
}

WavRecorder::Result WavRecorder::finish(bool failed, const char* why) {
    // file_ is emptied first, so recording() is false from here on. Callers only come here while
    // recording.
    std::unique_ptr<RecordFile> file = std::move(file_);
    if (failed) {
        // Cut a half-written block away, so the file holds whole blocks and its header tells their size.
        file->truncate(wav::kHeaderSize + static_cast<uint64_t>(recorded_));
    }
    const auto header = wav::header(static_cast<uint32_t>(recorded_));
    const bool headerWritten = file->writeAt(0, header.data(), header.size());
    const bool closed = file->close();
    const bool ok = !failed && headerWritten && closed;
    logLine("recording: stopped " + fileName(nameIndex_).toStdString() + " " + why + " after " +
            std::to_string(recorded_) + " bytes of audio" +
            (headerWritten && closed ? "" : "; its header could not be completed"));

    // The search continues from the current number, not from 0.
    index_ = firstFree(index_);
    nameIndex_ = std::min(index_, kMaxFiles - 1);
    setNextFileText();
    return Result{ok ? QString() : kWriteError, true};
}

WavRecorder::Result WavRecorder::writeBlock(const uint8_t* block, uint32_t frameCounter) {
    if (!recording()) return {};
    bool rolledOver = false;
    // The default fileBytes is (4294967295 - 36) rounded down to whole 2048-byte blocks,
    // 4294965248. With the default stopAfter of 1 GiB, the stop below comes long before this.
    if (static_cast<uint64_t>(recorded_) + kBlockBytes > limits_.fileBytes) {
        // This file is full as far as its header can tell: close it whole and go on in the next free one.
        Result closed = finish(false, "full as far as its header counts; going on in the next file");
        // The old file's header could not be completed, so no new file is started and that message
        // is returned.
        if (!closed.message.isEmpty()) return closed;
        Result started = start();
        // start failed, so the recording is over. finish has already set the file field's text.
        if (!started.message.isEmpty()) {
            started.fileTextChanged = true;
            return started;
        }
        rolledOver = true;
    }
    if (!file_->append(block, kBlockBytes)) return finish(true, "on a write error");
    recorded_ += static_cast<int64_t>(kBlockBytes);
    // 80 blocks of 2048 bytes are 163840 bytes, one second at the recording's byte rate.
    if (++blocksSinceHeader_ >= kHeaderRefreshBlocks) {
        // Keep the sizes current, so a crash or power loss costs at most the last second.
        blocksSinceHeader_ = 0;
        const auto header = wav::header(static_cast<uint32_t>(recorded_));
        if (!file_->writeAt(0, header.data(), header.size())) return finish(true, "on a write error");
    }
    Result result;
    if (frameCounter % kProgressEveryFrames == 0 || rolledOver) {
        // Example: 2,457,600 bytes show as "File3: 2.5 MByte", with the decimal separator of
        // `locale_`.
        fileText_ = QStringLiteral("File%1: %2 MByte")
                        .arg(index_)
                        .arg(locale_.toString(static_cast<double>(recorded_) / 1000000.0, 'f', 1));
        result.fileTextChanged = true;
    }
    // Strictly more: 1073741824 bytes is exactly 524288 blocks, so the stop comes after block
    // 524289.
    if (recorded_ > limits_.stopAfter) {
        Result stopped = finish(false, "at the size limit");
        stopped.fileTextChanged = true;
        return stopped;
    }
    return result;
}

}  // namespace kv
