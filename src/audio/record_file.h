// The file a recording is written to. A small interface so that a test can put a failing disk under the
// recorder; the real one writes straight to the file descriptor (no user-space buffer), so a crash of the
// program loses nothing that was appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace kv {

class RecordFile {
  public:
    virtual ~RecordFile() = default;
    // Each call writes all `bytes` or reports failure.
    virtual bool append(const uint8_t* data, size_t bytes) = 0;
    virtual bool writeAt(uint64_t offset, const uint8_t* data, size_t bytes) = 0;
    virtual bool truncate(uint64_t size) = 0;
    // Puts what was written on the drive itself (not only in the system's cache).
    virtual bool sync() = 0;
    virtual bool close() = 0;
};

// Creates `path` (an existing file is truncated) for writing; nullptr when it cannot be created.
std::unique_ptr<RecordFile> createRecordFile(const std::filesystem::path& path);

}  // namespace kv
