#include "state/dab_picture.h"

#include <algorithm>

namespace kv {

bool DabPicture::header(uint32_t first, uint32_t second) {
    header_[0] = first;
    header_[1] = second;
    stream_.clear();
    if (size() > kMaxBytes) {
        header_[0] &= ~kSizeMask;  // no transfer: its data reports are skipped
        stream_.squeeze();
        return false;
    }
    return true;
}

bool DabPicture::data(const uint8_t* bytes, size_t count, QByteArray& picture) {
    const uint32_t total = size();
    if (total == 0) return false;
    // The device never sends more than it announced; bytes beyond the announced size are not kept.
    const size_t room = total - size_t(stream_.size());
    const size_t take = std::min(count, room);
    if (stream_.capacity() < qsizetype(total)) stream_.reserve(qsizetype(total));
    stream_.append(reinterpret_cast<const char*>(bytes), qsizetype(take));
    if (size_t(stream_.size()) < total) return false;
    picture = stream_;
    stream_.clear();
    header_[0] &= ~kSizeMask;
    return true;
}

int DabPicture::progress() const {
    const uint32_t total = size();
    if (total == 0) return 0;
    return int(int64_t(stream_.size()) * 100 / int64_t(total));
}

}  // namespace kv
