// A DAB slideshow picture from report to bitmap: header reports (58) and data reports (59) in any order and
// size, then the decoder with its caps. A completed picture is exactly the announced size and never above
// the transfer cap; a decoded one never has a side above the bitmap cap.
//
// Input: records [kind][4 bytes][...]: an even kind is a header whose first word is the 4 bytes (the size
// in bits 0-27); an odd kind is a data report whose count is the low 12 bits of the 4 bytes (plus the top
// bit of the kind as 4096), followed by that many data bytes from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dialogs/dab_picture_decode.h"
#include "state/report_handlers.h"

namespace {

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::TReceiverState state;
    kv::MainScreenModel model;
    kv::ReportHooks hooks;
    uint32_t announced = 0;
    int pictures = 0;
    hooks.dabPicture = [&](const QByteArray& picture) {
        if (picture.size() == 0 || uint32_t(picture.size()) != announced ||
            announced > kv::DabPicture::kMaxBytes)
            __builtin_trap();
        const QImage image = kv::decodeDabPicture(picture);
        if (!image.isNull() &&
            (image.width() > kv::kMaxDabPictureSide || image.height() > kv::kMaxDabPictureSide))
            __builtin_trap();
        ++pictures;
    };
    kv::ReportHandlers handlers(state, model, hooks, QLocale::c());

    std::vector<uint8_t> words;
    while (size >= 5 && pictures < 4) {
        const uint8_t kind = data[0];
        const uint32_t word = le32(data + 1);
        data += 5;
        size -= 5;
        kv::WalkResult result;
        if (kind % 2 == 0) {
            words.assign(8, 0);
            std::memcpy(words.data(), &word, 4);
            std::memcpy(words.data() + 4, &word, 4);
            handlers.handle(kv::proto::kItemParameter | 58u << 8, kv::WordView(words.data(), 2), result);
            if ((word & kv::DabPicture::kSizeMask) <= kv::DabPicture::kMaxBytes) {
                announced = word & kv::DabPicture::kSizeMask;
                if (handlers.picture().size() != announced) __builtin_trap();
            } else if (handlers.picture().size() != 0) {
                __builtin_trap();  // a refused size starts no transfer
            }
        } else {
            size_t count = (word & 0xFFF) | size_t(kind & 0x80) << 5;
            const size_t have = std::min(count, size);
            words.assign(4 + (count + 3) / 4 * 4, 0);
            std::memcpy(words.data(), &count, 4);
            if (have) std::memcpy(words.data() + 4, data, have);
            data += have;
            size -= have;
            const int used = handlers.handle(kv::proto::kItemParameter | 59u << 8,
                                             kv::WordView(words.data(), words.size() / 4), result);
            if (used != int(1 + (count + 3) / 4)) __builtin_trap();
        }
        if (handlers.picture().received() > qsizetype(kv::DabPicture::kMaxBytes) ||
            uint32_t(handlers.picture().received()) > std::max(handlers.picture().size(), 0u))
            __builtin_trap();
    }
    return 0;
}
