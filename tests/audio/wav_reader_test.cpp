/*
 * Checks how `parseWav` reads a WAV file held in a `MemorySource`, and how `WavReader` reads and
 * seeks in a real file. Each case is built from the recorder's 44-byte header and hand-made
 * chunks, then patched at fixed header offsets. A case gives the expected `WavError` and, when
 * parsing succeeds, the audio size and whether that size came from the file's length rather than
 * from the header. The reader tests cover file-backed reading: frame-aligned seeks, reads past the
 * end, a file cut short while open, and failed opens.
 */
#include "audio/wav_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "audio/wav_header.h"
#include "support/temp_dir.h"

namespace kv {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes `v` into `b` at byte offset `at` through `wav::putLe32`; `b` must already hold at least
// `at + 4` bytes.
void put32(Bytes& b, size_t at, uint32_t v) { wav::putLe32(&b[at], v); }

// A recording as the recorder writes it: the 44-byte header and `audio` bytes counting up.
Bytes recording(uint32_t audio, uint32_t headerSize) {
    // `headerSize` only fills the header's size fields and `audio` is the real byte count, so a
    // case can make the header and the file disagree on purpose.
    const auto h = wav::header(headerSize);
    Bytes b(h.begin(), h.end());
    for (uint32_t i = 0; i < audio; ++i) b.push_back(uint8_t(i * 7));
    return b;
}

// Builds a RIFF chunk: a 4-byte id, the body's size as 32 bits, then the body, plus one pad byte
// when the size is odd. The pad keeps the next chunk on an even offset, so the "odd " chunk below
// tests the pad.
Bytes chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    b.resize(8);
    put32(b, 4, uint32_t(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2) b.push_back(0);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// `dataBytes` and `sizeFromFile` are checked only when `error` is `WavError::None`, so the failing
// cases leave them at their defaults.
struct Case {
    std::string name;
    Bytes file;
    WavError error;
    uint64_t dataBytes = 0;
    bool sizeFromFile = false;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"well formed", recording(8192, 8192), WavError::None, 8192, false});
    c.push_back({"placeholder sizes of a recording that never stopped", recording(8192, 0), WavError::None,
                 8192, true});
    c.push_back({"sizes a second behind the audio", recording(8192, 4096), WavError::None, 8192, true});
    // The format has 4-byte sample frames. The 8190 bytes on disk hold 2047 whole frames, so 2047
    // × 4 = 8188 bytes are expected and the trailing 2 bytes are dropped.
    c.push_back({"header says more than the file holds (truncated)", recording(8190, 1 << 20), WavError::None,
                 8188, true});  // whole sample frames only
    Bytes zeroed = recording(4096, 4096);
    // Offset 4 is the RIFF size and offset 40 is the data chunk's size in the 44-byte header.
    put32(zeroed, 4, 0);
    put32(zeroed, 40, 0);
    c.push_back({"both sizes zeroed", zeroed, WavError::None, 4096, true});
    // Another chunk after the audio: the data size is right and the chunk is not played.
    Bytes listed = recording(4096, 4096) + chunk("LIST", Bytes(30, 'x'));
    c.push_back({"chunk after the audio", listed, WavError::None, 4096, false});
    // An extra chunk before "fmt " and an odd-sized one before "data".
    const Bytes bare = recording(0, 0);
    // Bytes 20 to 35 of the header are the 16-byte body of the "fmt " chunk, reused to build files
    // chunk by chunk.
    const Bytes fmt(bare.begin() + 20, bare.begin() + 36);
    // A RIFF size of 0 here means these built files depend on the reader walking chunks by the
    // file's length.
    Bytes riff{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    c.push_back({"chunks in between",
                 riff + chunk("junk", Bytes(3, 1)) + chunk("fmt ", fmt) + chunk("odd ", Bytes(5, 2)) +
                     chunk("data", Bytes(400, 3)),
                 WavError::None, 400, false});
    c.push_back({"only a header", recording(0, 0), WavError::None, 0, true});

    c.push_back({"empty file", {}, WavError::NotWave});
    c.push_back({"text file", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'},
                 WavError::NotWave});
    Bytes avi = recording(100, 100);
    std::copy_n("AVI ", 4, avi.begin() + 8);
    c.push_back({"RIFF of another kind", avi, WavError::NotWave});
    Bytes mp3 = recording(100, 100);
    // Offset 20 is the fmt chunk's format tag; any value other than plain PCM must give `NotPcm`.
    wav::putLe16(&mp3[20], 0x55);
    c.push_back({"compressed (MP3 in WAV)", mp3, WavError::NotPcm});
    Bytes floats = recording(100, 100);
    wav::putLe16(&floats[20], 3);
    wav::putLe16(&floats[34], 32);
    c.push_back({"floating point", floats, WavError::NotPcm});
    Bytes badAlign = recording(100, 100);
    // Offset 32 is the block align. A value of 3 cannot be a whole number of bytes per channel for
    // two channels.
    wav::putLe16(&badAlign[32], 3);
    c.push_back({"block align that does not fit the channels", badAlign, WavError::NotPcm});
    Bytes shortFmt = recording(100, 100);
    // Offset 16 is the fmt chunk's own size. A value of 12 is shorter than the 16-byte PCM body.
    put32(shortFmt, 16, 12);
    c.push_back({"fmt chunk too short", shortFmt, WavError::NotPcm});
    c.push_back({"cut inside the header", Bytes(bare.begin(), bare.begin() + 30), WavError::NotPcm});
    c.push_back(
        {"data before fmt", riff + chunk("data", Bytes(8, 0)) + chunk("fmt ", fmt), WavError::NotPcm});
    c.push_back({"no data chunk", riff + chunk("fmt ", fmt), WavError::NoData});
    Bytes huge = riff + chunk("fmt ", fmt);
    // A chunk whose 32-bit size is near 4 GiB runs far past the end of the file. Since no "data"
    // chunk is found before it, the expected result is `NoData`.
    huge = huge + Bytes{'b', 'i', 'g', ' ', 0xF0, 0xFF, 0xFF, 0xFF};
    c.push_back({"chunk claiming 4 GiB", huge, WavError::NoData});
    return c;
}

// Each mismatch is reported with the case name. Every accepted file must also give the recorder's
// 2 channels at 40960 Hz.
TEST(WavReader, WalksHeadersByTheFilesLength) {
    for (const Case& c : cases()) {
        MemorySource source(c.file);
        WavLayout layout;
        EXPECT_EQ(parseWav(source, layout), c.error) << c.name;
        if (c.error != WavError::None) continue;
        EXPECT_EQ(layout.dataBytes, c.dataBytes) << c.name;
        EXPECT_EQ(layout.sizeFromFile, c.sizeFromFile) << c.name;
        EXPECT_EQ(layout.format.channels, 2) << c.name;
        EXPECT_EQ(layout.format.rate, 40960u) << c.name;
    }
}

TEST(WavReader, ReadsTheAudioOfAFileWithPlaceholderSizesAndSeeksInIt) {
    test::TempDir dir;
    const auto path = dir.path() / "File3.WAV";
    const Bytes file = recording(10000, 0);  // a crash left the placeholders; 10000 = 2500 sample frames
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    // The header is ignored for size here: `dataBytes()` comes from the 10000 bytes that follow
    // the 44-byte header.
    WavReader reader;
    ASSERT_EQ(reader.open(path), WavError::None);
    EXPECT_EQ(reader.dataBytes(), 10000u);
    Bytes audio;
    uint8_t piece[2048];
    while (size_t n = reader.read(piece, sizeof piece)) audio.insert(audio.end(), piece, piece + n);
    EXPECT_EQ(audio, Bytes(file.begin() + 44, file.end()));

    reader.seek(4097);  // inside a sample frame: back to its start
    EXPECT_EQ(reader.position(), 4096u);
    ASSERT_EQ(reader.read(piece, 3), 3u);  // less than a frame asked: given as asked
    EXPECT_EQ(piece[0], file[44 + 4096]);
    // Seeking far beyond the audio is allowed, and the next read then returns 0 bytes.
    reader.seek(1u << 30);
    EXPECT_EQ(reader.read(piece, sizeof piece), 0u);

    // Shrunk under the reader (deleted and cut): the read ends early instead of failing.
    reader.seek(0);
    // The size is cut to 44 + 100 while the reader is still open. Reading from 0 must stop after
    // the 100 bytes left, not after the 10000 found at open.
    std::filesystem::resize_file(path, 44 + 100);
    size_t total = 0;
    while (size_t n = reader.read(piece, sizeof piece)) total += n;
    EXPECT_EQ(total, 100u);
}

TEST(WavReader, RefusesWhatIsNotThere) {
    test::TempDir dir;
    WavReader reader;
    EXPECT_EQ(reader.open(dir.path() / "missing.WAV"), WavError::CannotOpen);
    EXPECT_EQ(reader.open(dir.path()), WavError::CannotOpen);  // a folder
    // After failed opens the reader counts as closed, and `read` returns 0 without touching the
    // buffer.
    EXPECT_FALSE(reader.isOpen());
    uint8_t b[4];
    EXPECT_EQ(reader.read(b, 4), 0u);
}

}  // namespace
}  // namespace kv
