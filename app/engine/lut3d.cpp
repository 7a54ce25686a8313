#include "app/engine/lut3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/engine/bands.h"
#include "app/engine/lut3d_failure.h"
#include "app/l10n/tr.h"

namespace {

constexpr char kMagic[] = "OVLUT1";
constexpr std::size_t kMagicLength = 6;
constexpr int kBakedSize = 33;

// Grid axes in the order of a pixel's fractions below: red, green, blue.
enum Axis : std::uint8_t { kRed, kGreen, kBlue };

// The tetrahedron holding a colour is given by the order of its three fractions, largest
// first. Indexed by (fr >= fg) | (fg >= fb) << 1 | (fr >= fb) << 2; the two impossible
// combinations hold any order. Where fractions tie, both candidate tetrahedra give the same
// sum, because the corner that differs between them has the weight 0. Choosing by table
// rather than by branches matters: on varied colours the branches are mispredicted.
constexpr std::uint8_t kFallingOrder[8][3] = {
    {kBlue, kGreen, kRed}, {kBlue, kRed, kGreen}, {kGreen, kBlue, kRed}, {kRed, kGreen, kBlue},
    {kBlue, kGreen, kRed}, {kRed, kBlue, kGreen}, {kGreen, kRed, kBlue}, {kRed, kGreen, kBlue}};

// Tables up to this size are applied from a copy of their entries as doubles, read directly
// instead of converted per pixel (at most 6.6 MB); larger ones from their own entries.
constexpr int kLargestCopiedTable = 65;

}  // namespace

void failLookFile(const char* english) {
    throw std::runtime_error(l10n::tr(QString::fromUtf8(english)).toStdString());
}

// What one application of the table needs, computed once per call: per byte value 0..255 the
// entry offset of its lower grid point along each axis and its fraction towards the next one.
struct Lut3d::Interpolation {
    std::int32_t offset[3][256];
    double fraction[256];
    // Per tetrahedron: entry offsets of its second and third corners from the lower one.
    std::int32_t secondCorner[8];
    std::int32_t thirdCorner[8];
    std::int32_t farCorner;

    explicit Interpolation(int size) {
        const std::int32_t stride[3] = {3, 3 * size, 3 * size * size};
        const double step = (size - 1) / 255.0;
        for (int v = 0; v < 256; ++v) {
            const double p = step * v;
            const int i = std::min(static_cast<int>(std::floor(p)), size - 2);
            fraction[v] = p - i;
            for (int axis = 0; axis < 3; ++axis) offset[axis][v] = i * stride[axis];
        }
        for (int t = 0; t < 8; ++t) {
            secondCorner[t] = stride[kFallingOrder[t][0]];
            thirdCorner[t] = secondCorner[t] + stride[kFallingOrder[t][1]];
        }
        farCorner = stride[kRed] + stride[kGreen] + stride[kBlue];
    }
};

std::uint16_t Lut3d::_entryOf(double fraction) {
    const double t = std::isnan(fraction) ? 1.0 : std::clamp(fraction, 0.0, 1.0);
    return static_cast<std::uint16_t>(std::round(t * 65535.0));
}

Lut3d::Lut3d(int size, std::vector<std::uint16_t> data) : size_(size), data_(std::move(data)) {
    if (size < 2 || data_.size() != std::size_t(size) * size * size * 3) {
        throw std::invalid_argument("A 3D LUT needs size³ colour triples");
    }
}

Lut3d Lut3d::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() <= kMagicLength || std::memcmp(bytes.data(), kMagic, kMagicLength) != 0) {
        failLookFile("Not a Orvela look file");
    }
    const int size = bytes[kMagicLength];
    const std::size_t count = std::size_t(size) * size * size * 3;
    const std::size_t first = kMagicLength + 1;
    if (size < 2 || bytes.size() - first < 2 * count) {
        failLookFile("The look file is incomplete");
    }
    std::vector<std::uint16_t> data(count);
    for (std::size_t i = 0; i < count; ++i) {
        data[i] = std::uint16_t(bytes[first + 2 * i] | bytes[first + 2 * i + 1] << 8);
    }
    return Lut3d(size, std::move(data));
}

std::vector<std::uint8_t> Lut3d::encode() const {
    std::vector<std::uint8_t> bytes(kMagic, kMagic + kMagicLength);
    bytes.reserve(kMagicLength + 1 + 2 * data_.size());
    bytes.push_back(std::uint8_t(size_));
    for (const std::uint16_t entry : data_) {
        bytes.push_back(std::uint8_t(entry & 0xFF));
        bytes.push_back(std::uint8_t(entry >> 8));
    }
    return bytes;
}

Lut3d Lut3d::generate(const ColorFunction& function) {
    std::vector<std::uint16_t> data;
    data.reserve(std::size_t(kBakedSize) * kBakedSize * kBakedSize * 3);
    const double last = kBakedSize - 1;
    for (int blue = 0; blue < kBakedSize; ++blue) {
        for (int green = 0; green < kBakedSize; ++green) {
            for (int red = 0; red < kBakedSize; ++red) {
                for (const double value : function(red / last, green / last, blue / last)) {
                    data.push_back(_entryOf(value));
                }
            }
        }
    }
    return Lut3d(kBakedSize, std::move(data));
}

void Lut3d::applyInPlace(cv::Mat& image, double strength) const {
    if (!(strength > 0.0)) return;
    CV_Assert(image.type() == CV_8UC3);
    strength = std::min(strength, 1.0);
    const Interpolation table(size_);
    // Each pixel on its own: the rows go through in parallel bands.
    const auto applyWith = [&](const auto* entries) {
        const std::size_t rowBytes = std::size_t(image.cols) * 3;
        engine::forEachBand(image, [&](cv::Range rows, engine::BandScratch&) {
            for (int y = rows.start; y < rows.end; ++y) {
                _applyTo(image.ptr(y), rowBytes, entries, table, strength);
            }
        });
    };
    if (size_ <= kLargestCopiedTable) {
        const std::vector<double> entries(data_.begin(), data_.end());
        applyWith(entries.data());
    } else {
        applyWith(data_.data());
    }
}

namespace {

constexpr double kEntryToByte = 1.0 / 257.0;

// The blend of an old byte towards a table output (0..65535), rounded half up and kept to a byte.
void storeBlended(std::uint8_t& target, double blended) {
    // Never negative: it lies between the old byte and the output / 257, both at least 0.
    int rounded = static_cast<int>(blended);
    rounded += blended - rounded >= 0.5;
    target = std::uint8_t(std::min(rounded, 255));
}

#if defined(__SSE2__)
// Two channels at once, lane by lane the operations of the scalar form in the same order (so
// the same bytes): the corners' weighted sum, the blend from the old bytes towards it, rounded
// half up and kept to a byte. The lanes' bytes are the low two 32-bit integers.
[[gnu::always_inline]] inline __m128i blendedPair(__m128d w0, __m128d w1, __m128d w2, __m128d w3, __m128d c0,
                                                  __m128d c1, __m128d c2, __m128d c3, __m128d old,
                                                  __m128d strength) {
    const __m128d out = _mm_add_pd(
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(w0, c0), _mm_mul_pd(w1, c1)), _mm_mul_pd(w2, c2)), _mm_mul_pd(w3, c3));
    const __m128d blended =
        _mm_add_pd(old, _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(out, _mm_set1_pd(kEntryToByte)), old), strength));
    const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(blended));
    const __m128d up = _mm_and_pd(_mm_cmpge_pd(_mm_sub_pd(blended, whole), _mm_set1_pd(0.5)), _mm_set1_pd(1.0));
    return _mm_cvttpd_epi32(_mm_min_pd(_mm_add_pd(whole, up), _mm_set1_pd(255.0)));
}
#endif

}  // namespace

template <typename Entry>
void Lut3d::_applyTo(std::uint8_t* bytes, std::size_t length, const Entry* entries,
                     const Interpolation& table, double strength) {
    for (std::uint8_t* pixel = bytes; pixel + 3 <= bytes + length; pixel += 3) {
        const int blue = pixel[0], green = pixel[1], red = pixel[2];
        const double f[3] = {table.fraction[red], table.fraction[green], table.fraction[blue]};
        const Entry* const c0 = entries + table.offset[kRed][red] + table.offset[kGreen][green] +
                                table.offset[kBlue][blue];
        const unsigned tetrahedron =
            (f[kRed] >= f[kGreen]) | (f[kGreen] >= f[kBlue]) << 1 | (f[kRed] >= f[kBlue]) << 2;
        const std::uint8_t* const order = kFallingOrder[tetrahedron];
        const double a = f[order[0]], b = f[order[1]], c = f[order[2]];
        const Entry* const c1 = c0 + table.secondCorner[tetrahedron];
        const Entry* const c2 = c0 + table.thirdCorner[tetrahedron];
        const Entry* const c3 = c0 + table.farCorner;
        const double w0 = 1.0 - a, w1 = a - b, w2 = b - c, w3 = c;
        // Entry channels are R, G, B; the pixel's bytes B, G, R.
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Entry, double>) {
            const __m128d v0 = _mm_set1_pd(w0), v1 = _mm_set1_pd(w1), v2 = _mm_set1_pd(w2), v3 = _mm_set1_pd(w3);
            const __m128d amount = _mm_set1_pd(strength);
            // Red and green in one register (red in the low lane), blue alone in another.
            const __m128i redGreen =
                blendedPair(v0, v1, v2, v3, _mm_loadu_pd(c0), _mm_loadu_pd(c1), _mm_loadu_pd(c2),
                            _mm_loadu_pd(c3), _mm_set_pd(pixel[1], pixel[2]), amount);
            const __m128i blueAlone =
                blendedPair(v0, v1, v2, v3, _mm_load_sd(c0 + 2), _mm_load_sd(c1 + 2), _mm_load_sd(c2 + 2),
                            _mm_load_sd(c3 + 2), _mm_set_sd(pixel[0]), amount);
            pixel[2] = std::uint8_t(_mm_cvtsi128_si32(redGreen));
            pixel[1] = std::uint8_t(_mm_cvtsi128_si32(_mm_srli_si128(redGreen, 4)));
            pixel[0] = std::uint8_t(_mm_cvtsi128_si32(blueAlone));
            continue;
        }
#endif
        for (int channel = 0; channel < 3; ++channel) {
            const double out = w0 * double(c0[channel]) + w1 * double(c1[channel]) +
                               w2 * double(c2[channel]) + w3 * double(c3[channel]);
            const double old = pixel[2 - channel];
            storeBlended(pixel[2 - channel], old + (out * kEntryToByte - old) * strength);
        }
    }
}
