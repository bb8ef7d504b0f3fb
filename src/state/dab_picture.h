// Collects a slideshow picture that the device sends as one header report and any number of data reports.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace kv {

class DabPicture {
  public:
    // Largest picture accepted; a larger announced size drops the transfer.
    static constexpr uint32_t kMaxBytes = 4u << 20;
    static constexpr uint32_t kSizeMask = 0x0FFFFFFF;

    // Header report: restarts the transfer. Returns false when the announced size is refused.
    bool header(uint32_t first, uint32_t second);
    // Data report. Returns true when the picture is complete; it is then in `picture` and the
    // transfer is over (size 0). Data before a header, or after a refused one, is ignored.
    bool data(const uint8_t* bytes, size_t count, QByteArray& picture);

    uint32_t size() const { return header_[0] & kSizeMask; }
    qsizetype received() const { return stream_.size(); }
    // Progress in percent of the announced size (0 while no transfer runs).
    int progress() const;

  private:
    uint32_t header_[2] = {0, 0};
    QByteArray stream_;
};

}  // namespace kv
