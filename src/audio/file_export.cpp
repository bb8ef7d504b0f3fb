/*
 * Copies one file to a target in a worker thread, writing a temporary file beside the target and
 * then syncing it, renaming it and syncing the folder. start resets the counters and launches the
 * worker at a lowered priority. copy reads fixed-size pieces, checks the abort flag before each,
 * and keeps at most one progress call queued on context_. The worker posts its outcome to context_
 * last; deliverFinished joins the worker and then reports. The destructor sets abort and joins, so
 * the worker never outlives the object.
 */
#include "audio/file_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/thread_priority.h"

namespace kv {

namespace {

constexpr int kNiceSteps = 10;

// Closes the descriptor on every early return from copy; fd_ is negative when the open failed.
class InputFile {
  public:
    explicit InputFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The rename itself reaches the drive only with its folder.
bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int r;
    // Retried while a signal interrupts the sync.
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    // Some file systems cannot sync a folder at all; that is no failure of the copy.
    const bool ok = r == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

}  // namespace

FileExport::FileExport(Progress progress, Finished finished, FileFactory create)
    : progress_(std::move(progress)),
      finished_(std::move(finished)),
      create_(create ? std::move(create) : createRecordFile),
      context_(std::make_unique<QObject>()) {}

FileExport::~FileExport() {
    // Set before the join so a running copy stops at its next piece instead of copying the rest of
    // the file.
    abort_ = true;
    if (worker_.joinable()) worker_.join();
}

std::filesystem::path FileExport::temporaryName(const std::filesystem::path& target) {
    std::filesystem::path temp = target;
    temp += ".part";
    return temp;
}

bool FileExport::start(const std::filesystem::path& source, const std::filesystem::path& target) {
    // The worker stays joinable until deliverFinished joins it, so start is refused even after the
    // copy has ended but before finished has run.
    if (worker_.joinable()) return false;
    abort_ = false;
    copied_ = 0;
    total_ = 0;
    progressPosted_ = false;
    try {
        worker_ = std::thread([this, source, target] {
            // The copy is background work: frames, acknowledgements and audio in the UI thread come first.
            lowerCurrentThreadPriority(kNiceSteps);
            const Outcome outcome = copy(source, target);
            QMetaObject::invokeMethod(
                context_.get(), [this, outcome] { deliverFinished(outcome); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

FileExport::Outcome FileExport::copy(const std::filesystem::path& source,
                                     const std::filesystem::path& target) {
    InputFile in(source);
    struct stat st {};
    // A source that is not a regular file, such as a folder, fails before anything is created.
    if (!in.ok() || ::fstat(in.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return Outcome::Failed;
    total_ = static_cast<uint64_t>(st.st_size);

    const std::filesystem::path temp = temporaryName(target);
    std::unique_ptr<RecordFile> out = create_(temp);
    if (!out) return Outcome::Failed;
    // Closes and removes the temporary file, so a failed or aborted copy leaves nothing behind.
    const auto giveUp = [&](Outcome outcome) {
        out->close();
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        return outcome;
    };

    std::vector<uint8_t> piece(kPieceBytes);
    uint64_t copied = 0;
    for (;;) {
        if (abort_) return giveUp(Outcome::Aborted);
        const ssize_t n = ::read(in.fd(), piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return giveUp(Outcome::Failed);
        if (n == 0) break;
        if (!out->append(piece.data(), static_cast<size_t>(n))) return giveUp(Outcome::Failed);
        copied += static_cast<uint64_t>(n);
        copied_ = copied;
        postProgress();
    }
    if (abort_) return giveUp(Outcome::Aborted);
    if (!out->sync() || !out->close()) return giveUp(Outcome::Failed);
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) return giveUp(Outcome::Failed);
    // The target has already been replaced here, so a folder sync failure reports Failed but
    // removes nothing.
    if (!syncFolder(target.parent_path())) return Outcome::Failed;
    return Outcome::Copied;
}

void FileExport::postProgress() {
    // With pieces arriving faster than the UI takes them, the later pieces only update copied_,
    // and the queued call reads the newest figure.
    if (progressPosted_.exchange(true)) return;  // the UI has not taken the last one yet
    QMetaObject::invokeMethod(
        context_.get(), [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void FileExport::deliverProgress() {
    // Cleared before the call, so the worker's next piece can post again.
    progressPosted_ = false;
    if (progress_) progress_(copied_, total_);
}

void FileExport::deliverFinished(Outcome outcome) {
    if (worker_.joinable()) worker_.join();  // it has nothing left to do but return
    // A final call with the full count, since the last piece's progress post may have been skipped
    // while an earlier one was pending.
    if (outcome == Outcome::Copied && progress_) progress_(copied_, total_);
    if (finished_) finished_(outcome);
}

}  // namespace kv
