// Copies one recording to the USB drive in a worker thread, so the UI thread goes on handling frames,
// acknowledgements and audio while a large file is copied. The worker posts its progress and its end to
// the thread that started it (through the event loop: nothing runs inside another handler), and "abort"
// is a flag the worker reads before every piece.
//
// The copy is written under a temporary name beside the target, flushed to the drive and only then renamed
// to the target, so the target is either the old file, or the whole new one; an aborted or failed copy
// leaves nothing behind.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "audio/record_file.h"

namespace kv {

class FileExport {
  public:
    enum class Outcome { Copied, Failed, Aborted };
    using FileFactory = std::function<std::unique_ptr<RecordFile>(const std::filesystem::path&)>;
    using Progress = std::function<void(uint64_t copied, uint64_t total)>;
    using Finished = std::function<void(Outcome)>;
    static constexpr size_t kPieceBytes = 256 * 1024;

    // `progress` and `finished` are called in the thread that creates the export.
    FileExport(Progress progress, Finished finished, FileFactory create = createRecordFile);
    ~FileExport();  // aborts a running copy and waits for the worker
    FileExport(const FileExport&) = delete;
    FileExport& operator=(const FileExport&) = delete;

    // Starts copying `source` to `target` (an existing target is replaced once the copy is whole). False
    // when a copy is running already or the worker cannot start.
    bool start(const std::filesystem::path& source, const std::filesystem::path& target);
    // Asks a running copy to stop; `finished(Aborted)` follows unless the copy was complete already.
    void abort() { abort_ = true; }
    bool running() const { return worker_.joinable(); }

    // Where a copy to `target` is written until it is complete.
    static std::filesystem::path temporaryName(const std::filesystem::path& target);

  private:
    Outcome copy(const std::filesystem::path& source, const std::filesystem::path& target);
    void postProgress();
    void deliverProgress();
    void deliverFinished(Outcome outcome);

    Progress progress_;
    Finished finished_;
    FileFactory create_;
    std::unique_ptr<QObject> context_;  // lives in the starting thread; posted calls die with it
    std::thread worker_;
    std::atomic<bool> abort_{false};
    std::atomic<uint64_t> copied_{0};
    std::atomic<uint64_t> total_{0};
    std::atomic<bool> progressPosted_{false};  // one progress call in flight at most
};

}  // namespace kv
