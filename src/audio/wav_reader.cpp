/*
 * Walks a RIFF/WAVE header through a ByteSource to find the "fmt " and "data" chunks, and records
 * where the whole-frame audio lies. WavReader then reads that range from its own position. A
 * source is either a FileSource, which open(path) creates and the reader owns, or one the caller
 * keeps alive, such as a MemorySource over a span. Every header read is bounded by source.size(),
 * never by the RIFF size field.
 */
#include "audio/wav_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kv {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kChunkHeader = 8;
constexpr uint64_t kFirstChunk = 12;  // after "RIFF", its size and "WAVE"
constexpr size_t kFmtMin = 16;
constexpr size_t kFmtExtensible = 40;
constexpr size_t kSubFormatOffset = 24;  // inside an extensible fmt chunk; PCM's GUID starts 01 00 00 00

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A short read counts as failure, so a header cut off by the end of the source is refused.
bool readExact(const ByteSource& s, uint64_t offset, uint8_t* out, size_t bytes) {
    return s.readAt(offset, out, bytes) == bytes;
}

// Four printable characters: what a chunk id looks like.
bool looksLikeChunkId(const uint8_t* p) {
    return std::all_of(p, p + 4, [](uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// Accepts tag 1, or the extensible tag when at least 40 bytes are present and its sub-format
// starts with 1. The other fields must agree with each other: 2 channels at 16 bits need
// blockAlign 4, and at 40960 Hz byteRate 163840. Because channels and bits are at least 1 and 8,
// an accepted blockAlign is never 0, and the divisions by it below rely on that.
bool parseFormat(const uint8_t* f, size_t size, WavFormat& format) {
    if (size < kFmtMin) return false;
    uint16_t tag = le16(f);
    if (tag == kFormatExtensible) {
        if (size < kFmtExtensible || le32(f + kSubFormatOffset) != kFormatPcm) return false;
        tag = kFormatPcm;
    }
    if (tag != kFormatPcm) return false;
    format.channels = le16(f + 2);
    format.rate = le32(f + 4);
    format.byteRate = le32(f + 8);
    format.blockAlign = le16(f + 12);
    format.bits = le16(f + 14);
    const bool bitsOk = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    return bitsOk && format.channels >= 1 && format.channels <= 8 && format.rate > 0 &&
           format.blockAlign == format.channels * (format.bits / 8) &&
           format.byteRate == format.rate * format.blockAlign;
}

class FileSource final : public ByteSource {
  public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    // The size is fixed from fstat at open. A file that shrinks later just gives short reads.
    ~FileSource() override { ::close(fd_); }
    uint64_t size() const override { return size_; }
    // Loops over pread until all bytes are read, retrying EINTR. It stops at end of file or on an
    // error and returns the count so far.
    size_t readAt(uint64_t offset, uint8_t* out, size_t bytes) const override {
        size_t done = 0;
        while (done < bytes) {
            const ssize_t n = ::pread(fd_, out + done, bytes - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

  private:
    int fd_;
    uint64_t size_;
};

}  // namespace

size_t MemorySource::readAt(uint64_t offset, uint8_t* out, size_t bytes) const {
    // At or past the end nothing is copied; otherwise the copy is clamped to what remains.
    if (offset >= bytes_.size()) return 0;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, bytes_.size() - offset));
    std::memcpy(out, bytes_.data() + offset, n);
    return n;
}

WavError parseWav(const ByteSource& source, WavLayout& layout) {
    layout = WavLayout{};
    const uint64_t size = source.size();
    // Twelve bytes: "RIFF", the RIFF size (ignored) and "WAVE".
    uint8_t head[kFirstChunk];
    if (!readExact(source, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return WavError::NotWave;

    bool haveFormat = false;
    uint64_t at = kFirstChunk;
    // Stops once fewer than eight bytes, one chunk header, remain before the end.
    while (at < size && size - at >= kChunkHeader) {
        uint8_t chunk[kChunkHeader];
        if (!readExact(source, at, chunk, sizeof chunk)) break;
        const uint32_t chunkSize = le32(chunk + 4);
        const uint64_t body = at + kChunkHeader;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            uint8_t f[kFmtExtensible] = {};
            // At most 40 bytes are read; a chunk shorter than 16 fails in parseFormat, and the
            // unread rest of `f` stays zero.
            const size_t want = std::min<size_t>(chunkSize, sizeof f);
            if (readExact(source, body, f, want) == false || !parseFormat(f, want, layout.format))
                return WavError::NotPcm;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk before any fmt chunk has no known frame size, so the file is refused.
            if (!haveFormat) return WavError::NotPcm;
            const uint64_t available = size - body;
            uint64_t bytes = chunkSize;
            // A zero size, or one running past the end, gives the rest of the file as audio.
            if (chunkSize == 0 || chunkSize > available) {
                bytes = available;
                layout.sizeFromFile = true;
            } else if (chunkSize < available) {
                // Short: either another chunk follows the audio, or the size was written before the
                // last blocks were (a recording that never got its final header).
                const uint64_t next = body + chunkSize + (chunkSize & 1u);
                uint8_t following[kChunkHeader];
                // A chunk counts as following only if its id is four printable bytes and its
                // declared size fits in the file. Audio samples rarely pass both, so a stale short
                // size then yields the rest of the file.
                const bool chunkFollows = next < size && size - next >= kChunkHeader &&
                                          readExact(source, next, following, sizeof following) &&
                                          looksLikeChunkId(following) &&
                                          le32(following + 4) <= size - next - kChunkHeader;
                if (!chunkFollows) {
                    bytes = available;
                    layout.sizeFromFile = true;
                }
            }
            layout.dataOffset = body;
            // Drops a trailing partial frame: 1003 bytes with blockAlign 4 give 1000.
            layout.dataBytes = bytes - bytes % layout.format.blockAlign;
            return WavError::None;
        }
        // Chunk bodies are padded to an even length. A skip running past the end stops the walk.
        const uint64_t skip = kChunkHeader + uint64_t(chunkSize) + (chunkSize & 1u);
        if (skip > size - at) break;
        at += skip;
    }
    // Reached the end without a data chunk: NoData if a format was seen, otherwise NotPcm.
    return haveFormat ? WavError::NoData : WavError::NotPcm;
}

WavReader::~WavReader() { close(); }

WavError WavReader::open(const std::filesystem::path& path) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return WavError::CannotOpen;
    struct stat st {};
    // Only regular files are read, so the fstat size is a real length.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return WavError::CannotOpen;
    }
    auto source = std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
    const WavError error = open(*source);
    // The reader takes the source only on success; otherwise it is destroyed here, closing the
    // descriptor.
    if (error == WavError::None) owned_ = std::move(source);
    return error;
}

WavError WavReader::open(const ByteSource& source) {
    close();
    WavLayout layout;
    const WavError error = parseWav(source, layout);
    if (error != WavError::None) return error;
    layout_ = layout;
    source_ = &source;
    position_ = 0;
    return WavError::None;
}

void WavReader::close() {
    source_ = nullptr;
    owned_.reset();
    layout_ = WavLayout{};
    position_ = 0;
}

void WavReader::seek(uint64_t byte) {
    if (!source_) return;
    byte = std::min(byte, layout_.dataBytes);
    // Example: seeking to byte 10 with blockAlign 4 lands on 8; a byte past the data lands on the
    // last whole frame boundary.
    position_ = byte - byte % layout_.format.blockAlign;
}

size_t WavReader::read(uint8_t* out, size_t bytes) {
    if (!source_ || position_ >= layout_.dataBytes) return 0;
    uint64_t want = std::min<uint64_t>(bytes, layout_.dataBytes - position_);
    // Rounds down to whole frames unless less than one frame is asked for: 2047 bytes with
    // blockAlign 4 reads 2044. The position then advances only by what readAt actually copied.
    if (want >= layout_.format.blockAlign) want -= want % layout_.format.blockAlign;
    const size_t n = source_->readAt(layout_.dataOffset + position_, out, static_cast<size_t>(want));
    position_ += n;
    return n;
}

}  // namespace kv
