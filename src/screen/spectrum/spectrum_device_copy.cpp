#include "screen/spectrum/spectrum_device_copy.h"

#include <QRectF>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kv {

namespace {

constexpr double kFixed = 65536.0;  // the filter's 16.16 fixed point
constexpr int kHalf = 32768;
// Wider spans the filter works in pieces, each stepping from its own first pixel; the copy takes none.
constexpr int kWidestSpan = 2048;

// The two neighbours a 16.16 position reads along one axis of an image `n` long, and the weight of the
// second in 256ths: outside the image both are its edge pixel.
void neighbours(int f, int n, int16_t& a, int16_t& b, uint16_t& w) {
    const int v = f >> 16;
    if (v < 0) {
        a = b = 0;
    } else if (v >= n - 1) {
        a = b = int16_t(n - 1);
    } else {
        a = int16_t(v);
        b = int16_t(v + 1);
    }
    w = uint16_t((f & 0xFFFF) >> 8);
}

// Rows first (upper and lower pixel of each column), then the two columns: each step keeps 8 bits per
// channel, as the filter does. Each channel on its own: the filter's red-blue and alpha-green pairs in
// one word never carry into each other.
inline uint32_t filterPixel(uint32_t tl, uint32_t tr, uint32_t bl, uint32_t br, uint32_t dx, uint32_t dy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(tl)), _mm_cvtsi32_si128(int(tr))), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(bl)), _mm_cvtsi32_si128(int(br))), zero);
    const __m128i down = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - dy))),
                                                      _mm_mullo_epi16(bottom, _mm_set1_epi16(short(dy)))),
                                        8);
    const __m128i right = _mm_unpackhi_epi64(down, down);
    const __m128i across =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(down, _mm_set1_epi16(short(256 - dx))),
                                     _mm_mullo_epi16(right, _mm_set1_epi16(short(dx)))),
                       8);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(across, across)));
#else
    const uint32_t idy = 256 - dy, idx = 256 - dx;
    const uint32_t lrb = (((tl & 0xFF00FFu) * idy + (bl & 0xFF00FFu) * dy) >> 8) & 0xFF00FFu;
    const uint32_t lag = ((((tl >> 8) & 0xFF00FFu) * idy + ((bl >> 8) & 0xFF00FFu) * dy) >> 8) & 0xFF00FFu;
    const uint32_t rrb = (((tr & 0xFF00FFu) * idy + (br & 0xFF00FFu) * dy) >> 8) & 0xFF00FFu;
    const uint32_t rag = ((((tr >> 8) & 0xFF00FFu) * idy + ((br >> 8) & 0xFF00FFu) * dy) >> 8) & 0xFF00FFu;
    const uint32_t rb = (lrb * idx + rrb * dx) & 0xFF00FF00u;
    const uint32_t ag = (lag * idx + rag * dx) & 0xFF00FF00u;
    return (rb >> 8) | ag;
#endif
}

}  // namespace

bool SpectrumDeviceCopy::takes(const QTransform& toDevice, bool smooth, QSize size) {
    if (!smooth || toDevice.type() != QTransform::TxScale || size.isEmpty()) return false;
    const double sx = toDevice.m11(), sy = toDevice.m22();
    // Between 1/2 and 2 the filter blends rows, then columns, with 8-bit weights; beyond, it takes
    // other weights.
    if (!(sx >= 0.5 && sx <= 2.0 && sy >= 0.5 && sy <= 2.0)) return false;
    return sx * size.width() <= kWidestSpan;
}

void SpectrumDeviceCopy::setTransform(const QTransform& toDevice, QSize size) {
    if (valid_ && toDevice == toDevice_ && size == size_) return;
    valid_ = true;
    all_ = true;
    toDevice_ = toDevice;
    size_ = size;
    // The device pixels a draw fills: its edges rounded to the nearest pixel boundary.
    const QRectF edges = toDevice.mapRect(QRectF(QPointF(0, 0), QSizeF(size)));
    const QRect covers(QPoint(qRound(edges.left()), qRound(edges.top())),
                       QPoint(qRound(edges.right()) - 1, qRound(edges.bottom()) - 1));
    origin_ = covers.topLeft();
    if (copy_.size() != covers.size()) copy_ = QImage(covers.size(), QImage::Format_RGB32);
    const int w = covers.width(), h = covers.height();

    // The filter's set-up: the transform moved by one 16.16 unit, inverted; a span's pixel centres then
    // step by the inverse scale, truncated to 16.16, from the first pixel of the span (the covered
    // pixels of a row).
    const QTransform inv = (QTransform::fromTranslate(1.0 / kFixed, 1.0 / kFixed) * toDevice).inverted();
    const int fdx = int(inv.m11() * kFixed);
    colA_.resize(size_t(std::max(w, 0)));
    colB_.resize(colA_.size());
    colW_.resize(colA_.size());
    int fx = int((inv.m11() * (origin_.x() + 0.5) + inv.dx()) * kFixed) - kHalf;
    for (int i = 0; i < w; ++i) {
        neighbours(fx, size.width(), colA_[size_t(i)], colB_[size_t(i)], colW_[size_t(i)]);
        fx += fdx;
    }
    rowA_.resize(size_t(std::max(h, 0)));
    rowB_.resize(rowA_.size());
    rowW_.resize(rowA_.size());
    for (int j = 0; j < h; ++j) {
        const double cy = origin_.y() + j + 0.5;
        const int fy = int((inv.m22() * cy + inv.dy()) * kFixed) - kHalf;
        neighbours(fy, size.height(), rowA_[size_t(j)], rowB_[size_t(j)], rowW_[size_t(j)]);
    }

    // Which device rows read an image row: both neighbours only move down from row to row.
    usersOfRowFirst_.assign(size_t(size.height()), 0);
    usersOfRowLast_.assign(size_t(size.height()), -1);
    for (int r = 0, j = 0; r < size.height(); ++r) {
        while (j < h && rowB_[size_t(j)] < r) ++j;
        usersOfRowFirst_[size_t(r)] = j;
    }
    for (int r = size.height() - 1, j = h - 1; r >= 0; --r) {
        while (j >= 0 && rowA_[size_t(j)] > r) --j;
        usersOfRowLast_[size_t(r)] = j;
    }

    staleFirst_.assign(size_t(size.width()), 0);
    staleEnd_.assign(size_t(size.width()), 0);
    staleRow_.assign(size_t(size.height()), 0);
    anyColumn_ = anyRow_ = false;
}

void SpectrumDeviceCopy::markColumn(int x, int first, int end) {
    if (!valid_ || x < 0 || x >= size_.width()) return;
    first = std::max(first, 0);
    end = std::min(end, size_.height());
    if (first >= end) return;
    int16_t& f = staleFirst_[size_t(x)];
    int16_t& e = staleEnd_[size_t(x)];
    if (e <= f) {
        f = int16_t(first);
        e = int16_t(end);
    } else {
        f = int16_t(std::min<int>(f, first));
        e = int16_t(std::max<int>(e, end));
    }
    anyColumn_ = true;
}

void SpectrumDeviceCopy::markRow(int row) {
    if (!valid_ || row < 0 || row >= size_.height()) return;
    staleRow_[size_t(row)] = 1;
    anyRow_ = true;
}

void SpectrumDeviceCopy::computeRows(const QImage& image, int i, int j0, int j1) {
    const auto* bits = image.constBits();
    const qsizetype bpl = image.bytesPerLine();
    const int a = colA_[size_t(i)], b = colB_[size_t(i)];
    const uint32_t dx = colW_[size_t(i)];
    auto* out = reinterpret_cast<uint32_t*>(copy_.bits()) + i;
    const qsizetype outStride = copy_.bytesPerLine() / 4;
    for (int j = j0; j <= j1; ++j) {
        const auto* s1 = reinterpret_cast<const uint32_t*>(bits + bpl * rowA_[size_t(j)]);
        const auto* s2 = reinterpret_cast<const uint32_t*>(bits + bpl * rowB_[size_t(j)]);
        out[outStride * j] = filterPixel(s1[a], s1[b], s2[a], s2[b], dx, rowW_[size_t(j)]);
    }
}

void SpectrumDeviceCopy::update(const QImage& image) {
    if (!valid_ || image.size() != size_ || image.depth() != 32) return;
    const int w = copy_.width(), h = copy_.height();
    const auto fillRows = [&](int j0, int j1) {
        for (int j = j0; j <= j1; ++j) {
            const auto* s1 = reinterpret_cast<const uint32_t*>(image.constScanLine(rowA_[size_t(j)]));
            const auto* s2 = reinterpret_cast<const uint32_t*>(image.constScanLine(rowB_[size_t(j)]));
            auto* out = reinterpret_cast<uint32_t*>(copy_.scanLine(j));
            const uint32_t dy = rowW_[size_t(j)];
            for (int i = 0; i < w; ++i) {
                const int a = colA_[size_t(i)], b = colB_[size_t(i)];
                out[i] = filterPixel(s1[a], s1[b], s2[a], s2[b], colW_[size_t(i)], dy);
            }
        }
    };
    if (all_) {
        fillRows(0, h - 1);
    } else {
        if (anyColumn_) {
            for (int i = 0; i < w; ++i) {
                const size_t a = size_t(colA_[size_t(i)]), b = size_t(colB_[size_t(i)]);
                int first = size_.height(), end = 0;
                for (size_t c : {a, b}) {
                    if (staleEnd_[c] <= staleFirst_[c]) continue;
                    first = std::min<int>(first, staleFirst_[c]);
                    end = std::max<int>(end, staleEnd_[c]);
                }
                if (first >= end) continue;
                computeRows(image, i, usersOfRowFirst_[size_t(first)], usersOfRowLast_[size_t(end - 1)]);
            }
        }
        if (anyRow_) {
            for (int r = 0; r < size_.height(); ++r)
                if (staleRow_[size_t(r)]) fillRows(usersOfRowFirst_[size_t(r)], usersOfRowLast_[size_t(r)]);
        }
    }
    all_ = false;
    if (anyColumn_) {
        std::fill(staleFirst_.begin(), staleFirst_.end(), int16_t(0));
        std::fill(staleEnd_.begin(), staleEnd_.end(), int16_t(0));
    }
    if (anyRow_) std::fill(staleRow_.begin(), staleRow_.end(), uint8_t(0));
    anyColumn_ = anyRow_ = false;
}

}  // namespace kv
