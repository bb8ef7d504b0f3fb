// Decoding of a DAB slideshow picture as the device sent it, with a cap on the bitmap it may become.
#pragma once

#include <QByteArray>
#include <QImage>

namespace kv {

// Largest slideshow picture side taken. The transfer is capped in bytes, but a few kilobytes of compressed
// picture can announce a bitmap of hundreds of megabytes; the view shows 322 x 242.
inline constexpr int kMaxDabPictureSide = 2048;

// The picture decoded, or a null image when it does not decode or is larger than the cap on either side.
// A picture whose header announces a larger size is refused before any pixel is decoded.
QImage decodeDabPicture(const QByteArray& picture);

}  // namespace kv
