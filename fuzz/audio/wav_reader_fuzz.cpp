// Arbitrary bytes as a WAV file: the header walk, then seeks and reads over whatever audio it found. Every
// read must stay inside the data the walk reported and inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "audio/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::MemorySource source(std::span<const uint8_t>(data, size));
    kv::WavReader reader;
    if (reader.open(source) != kv::WavError::None) return 0;
    const kv::WavLayout& layout = reader.layout();
    if (layout.dataOffset + layout.dataBytes > size) std::abort();
    if (layout.format.blockAlign == 0 || layout.dataBytes % layout.format.blockAlign != 0) std::abort();

    uint8_t piece[2048];
    uint64_t total = 0;
    while (size_t n = reader.read(piece, sizeof piece)) {
        total += n;
        if (total > layout.dataBytes) std::abort();
    }
    // Seeks to places taken from the input itself, each followed by a short read.
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const uint64_t to = uint64_t(data[i]) | uint64_t(data[i + 1]) << 8 | uint64_t(data[i + 2]) << 16 |
                            uint64_t(data[i + 3]) << 24;
        reader.seek(to);
        if (reader.position() > layout.dataBytes) std::abort();
        reader.read(piece, 1 + data[i] % sizeof piece);
    }
    return 0;
}
