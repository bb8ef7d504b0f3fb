/*
 * Implements RecordFile over a raw POSIX file descriptor. createRecordFile opens the path,
 * creating it or emptying it, and hands the descriptor to PosixRecordFile, which holds it until
 * close() or destruction. Both write methods loop until every byte is written. They retry on EINTR
 * and report failure on an error or a zero-byte write.
 */
#include "audio/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kv {

namespace {

class PosixRecordFile final : public RecordFile {
  public:
    explicit PosixRecordFile(int fd) : fd_(fd) {}
    ~PosixRecordFile() override { close(); }

    bool append(const uint8_t* data, size_t bytes) override {
        while (bytes > 0) {
            ssize_t n = ::write(fd_, data, bytes);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            bytes -= static_cast<size_t>(n);
        }
        return true;
    }

    // pwrite does not move the descriptor's file offset, so rewriting the header at offset 0
    // leaves the next append() continuing where the audio ended.
    bool writeAt(uint64_t offset, const uint8_t* data, size_t bytes) override {
        while (bytes > 0) {
            ssize_t n = ::pwrite(fd_, data, bytes, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data += n;
            bytes -= static_cast<size_t>(n);
            offset += static_cast<uint64_t>(n);
        }
        return true;
    }

    bool truncate(uint64_t size) override {
        // ftruncate leaves the offset alone, so the seek to `size` is what makes the next append()
        // continue right after the kept bytes instead of past a gap.
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 &&
               ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
    }

    bool sync() override {
        for (;;) {
            if (::fsync(fd_) == 0) return true;
            if (errno != EINTR) return false;
        }
    }

    bool close() override {
        if (fd_ < 0) return true;
        int r = ::close(fd_);
        // fd_ becomes -1 even when close fails, so the destructor's second close() does nothing.
        fd_ = -1;
        return r == 0;
    }

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<RecordFile> createRecordFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixRecordFile>(fd);
}

}  // namespace kv
