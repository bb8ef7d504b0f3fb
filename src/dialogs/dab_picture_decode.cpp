#include "dialogs/dab_picture_decode.h"

#include <QBuffer>
#include <QImageReader>

namespace kv {

QImage decodeDabPicture(const QByteArray& picture) {
    if (picture.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(picture);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    const QSize announced = reader.size();
    if (announced.isValid() &&
        (announced.width() > kMaxDabPictureSide || announced.height() > kMaxDabPictureSide))
        return {};
    // A format that cannot tell its size beforehand is held to the same bitmap size while it decodes.
    reader.setAllocationLimit(kMaxDabPictureSide * kMaxDabPictureSide * 4 / (1024 * 1024));
    QImage image;
    if (!reader.read(&image)) return {};
    if (image.width() > kMaxDabPictureSide || image.height() > kMaxDabPictureSide) return {};
    return image;
}

}  // namespace kv
