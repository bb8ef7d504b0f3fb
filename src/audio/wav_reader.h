// Reads PCM WAV files for playback. The chunks are walked by the file's real length, not by the RIFF
// size, so a recording whose header still holds the placeholder sizes (a crash, a power loss, a full disk)
// plays whole: where the data chunk's size is zero, larger than the file or shorter than the audio that
// follows it, the file's length decides. Anything that is not PCM WAV is refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace kv {

struct WavFormat {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
    bool operator==(const WavFormat&) const = default;
};

// Where the audio of a file lies, as the header walk found it.
struct WavLayout {
    WavFormat format;
    uint64_t dataOffset = 0;    // first audio byte
    uint64_t dataBytes = 0;     // whole sample frames only
    bool sizeFromFile = false;  // the header's data size was zero, short or past the end
};

enum class WavError {
    None,
    CannotOpen,  // no such file, no permission
    NotWave,     // no "RIFF....WAVE" at the start
    NotPcm,      // a "fmt " chunk that is missing, too short or not integer PCM
    NoData,      // no "data" chunk after the format
};

// Random access to the bytes of a file (or of a buffer).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies up to `bytes` bytes from `offset`; returns how many were copied (0 at or past the end).
    virtual size_t readAt(uint64_t offset, uint8_t* out, size_t bytes) const = 0;
};

// Walks the header of `source`. Never reads outside [0, size).
WavError parseWav(const ByteSource& source, WavLayout& layout);

class WavReader {
  public:
    WavReader() = default;
    ~WavReader();
    WavReader(const WavReader&) = delete;
    WavReader& operator=(const WavReader&) = delete;

    // Opens `path` and walks its header; on an error the reader stays closed.
    WavError open(const std::filesystem::path& path);
    // Reads from a source the caller keeps alive (tests, the fuzz target).
    WavError open(const ByteSource& source);
    void close();
    bool isOpen() const { return source_ != nullptr; }

    const WavLayout& layout() const { return layout_; }
    const WavFormat& format() const { return layout_.format; }
    uint64_t dataBytes() const { return layout_.dataBytes; }
    // Audio bytes read so far (the position in the data).
    uint64_t position() const { return position_; }
    // Moves to `byte` of the data, rounded down to a whole sample frame and kept inside the data.
    void seek(uint64_t byte);
    // Copies up to `bytes` of audio (whole sample frames when `bytes` allows); returns how many, 0 at the
    // end. A file that shrinks under the reader ends early.
    size_t read(uint8_t* out, size_t bytes);

  private:
    std::unique_ptr<ByteSource> owned_;
    const ByteSource* source_ = nullptr;
    WavLayout layout_;
    uint64_t position_ = 0;
};

// A buffer as a byte source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t readAt(uint64_t offset, uint8_t* out, size_t bytes) const override;

  private:
    std::span<const uint8_t> bytes_;
};

}  // namespace kv
