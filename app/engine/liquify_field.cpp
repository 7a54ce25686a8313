/*
 * Bends a photo through a coarse grid of displacements that brush dabs edit, and stores that grid
 * in a small binary file. Each dab changes the planes in place, weighted by distance from the
 * brush centre and by the freeze mask. Rendering enlarges the displacement planes to the image
 * size, turns them into absolute read positions and hands them to remap. After an edit, comparing
 * the field with an earlier copy gives the rectangle to warp again, so a preview need not be
 * redone whole. The three planes share one row-by-row layout of w times h cells, which the
 * indexing, the rendering and the file format rely on.
 */
#include "app/engine/liquify_field.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/support/atomic_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'L', 'Q', 'F', 'Y'};
// Four magic bytes, then the width and the height at four bytes each.
constexpr qint64 kHeaderBytes = 12;
constexpr int kNewFieldSide = 256;
constexpr double kEmptyBelow = 0.0001;
// The 5 x 5 neighbourhood of the smoothing brush reaches this far from its cell.
constexpr int kSmoothReach = 2;
// How many cells beside a changed one its change may reach in a warped image.
constexpr int kCubicReach = 3;

// The bytes are read as unsigned because a plain char may be signed, and one of 0x80 or more would
// then spread its sign into the higher bits.
std::uint32_t bigEndianAt(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
           std::uint32_t(b[3]);
}

// The highest byte goes first: 256 becomes 00 00 01 00.
void appendBigEndian(QByteArray& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(char((value >> shift) & 0xFF));
}

// The planes are little-endian floats whatever the machine.
std::vector<float> planeAt(const char* bytes, std::size_t count) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    std::vector<float> plane(count);
    for (std::size_t k = 0; k < count; ++k, b += 4) {
        plane[k] = std::bit_cast<float>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                        std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    }
    return plane;
}

// The inverse of planeAt, lowest byte first: 1.0f has the bits 0x3F800000 and is written 00 00 80
// 3F.
void appendPlane(QByteArray& bytes, const std::vector<float>& plane) {
    for (const float value : plane) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) bytes.append(char((bits >> shift) & 0xFF));
    }
}

// The map of one plane over `area` of an image of `size`: its displacements scaled from
// cells to pixels by `scale`, enlarged bicubically to `size`, plus each pixel's own position
// along `axis` (0 for x), so that remap reads absolute positions.
cv::Mat pixelMap(const std::vector<float>& plane, int w, int h, double scale, cv::Size size,
                 const cv::Rect& area, int axis) {
    // The matrix borrows the vector's memory without copying it; the const_cast is harmless as
    // long as the cells are only read, as here.
    const cv::Mat cells(h, w, CV_32F, const_cast<float*>(plane.data()));
    cv::Mat scaled, map;
    cells.convertTo(scaled, CV_32F, scale);
    // The whole map is enlarged even for a small area, so the positions equal those of a full
    // render and a partly renewed image shows no seam.
    cv::resize(scaled, map, size, 0, 0, cv::INTER_CUBIC);
    cv::Mat within = map(area);
    for (int y = 0; y < within.rows; ++y) {
        float* row = within.ptr<float>(y);
        for (int x = 0; x < within.cols; ++x) row[x] += float(axis == 0 ? area.x + x : area.y + y);
    }
    return within;
}

}  // namespace

// The planes start at zero, which means no displacement and nothing frozen. One factor is widened
// before multiplying, so the cell count is not computed in int.
LiquifyField::LiquifyField(int w, int h)
    : w_(w),
      h_(h),
      dx_(std::size_t(w) * h),
      dy_(std::size_t(w) * h),
      freezeMask_(std::size_t(w) * h) {}

LiquifyField LiquifyField::forAspect(double aspect) {
    if (aspect >= 1) {
        // An aspect of 1.5 gives 256 x 171 cells, one of 0.5 gives 128 x 256. The floor of 2 keeps
        // a very elongated photo from rounding to a side of no cells.
        return LiquifyField(kNewFieldSide, std::max(2, int(std::lround(kNewFieldSide / aspect))));
    }
    return LiquifyField(std::max(2, int(std::lround(kNewFieldSide * aspect))), kNewFieldSide);
}

bool LiquifyField::isEmpty() const {
    const auto moved = [](float v) { return std::abs(v) > kEmptyBelow; };
    return std::none_of(dx_.begin(), dx_.end(), moved) &&
           std::none_of(dy_.begin(), dy_.end(), moved);
}

void LiquifyField::clear() {
    for (std::vector<float>* plane : {&dx_, &dy_, &freezeMask_}) std::fill(plane->begin(), plane->end(), 0.f);
}

void LiquifyField::dab(LiquifyTool tool, double x, double y, double density, double moveX,
                       double moveY, double strength, double radius, double rate) {
    // From here on lengths are in cells. A radius of 0.001 on a 256-cell side would be 0.256 cells
    // and could miss every cell centre, hence the minimum.
    const double r = std::max(radius * std::max(w_, h_), 1.5);
    const double cx = x * w_, cy = y * h_;
    const double mx = moveX * w_, my = moveY * h_;
    // The box is clamped to the grid while still in doubles, so the later casts to int stay in
    // range; a brush wholly off the grid leaves it inverted.
    const double left = std::max(std::floor(cx - r), 0.0);
    const double right = std::min(std::ceil(cx + r), double(w_ - 1));
    const double top = std::max(std::floor(cy - r), 0.0);
    const double bottom = std::min(std::ceil(cy + r), double(h_ - 1));
    // Also false for a centre or radius that is not a number.
    if (!(left <= right && top <= bottom)) return;
    // The falloff exponent runs from 3 (soft) to 0.5 (hard). Halfway to the rim q is 0.25, so the
    // weight is 0.75^3 = 0.42 at density 0 and 0.75^0.5 = 0.87 at density 1.
    const double p = 3 - 2.5 * std::clamp(density, 0.0, 1.0);

    // Smoothing averages neighbours, so it must read the planes as they were before the dab;
    // otherwise cells already smoothed would feed into later ones. The other tools read only their
    // own cell and need no copy.
    std::vector<float> dxBefore, dyBefore;
    if (tool == LiquifyTool::smooth) {
        dxBefore = dx_;
        dyBefore = dy_;
    }
    // The mean of `plane` over the cells of the 5 x 5 square around (i, j) inside the grid.
    const auto localMean = [&](const std::vector<float>& plane, int i, int j) {
        double sum = 0;
        int count = 0;
        for (int row = std::max(j - kSmoothReach, 0); row <= std::min(j + kSmoothReach, h_ - 1);
             ++row) {
            for (int col = std::max(i - kSmoothReach, 0); col <= std::min(i + kSmoothReach, w_ - 1);
                 ++col) {
                sum += plane[std::size_t(row) * w_ + col];
                ++count;
            }
        }
        return sum / count;
    };

    for (int j = int(top); j <= int(bottom); ++j) {
        for (int i = int(left); i <= int(right); ++i) {
            const double gx = i + 0.5 - cx, gy = j + 0.5 - cy;
            const double q = (gx * gx + gy * gy) / (r * r);
            // Skips the corners of the box outside the circle, and keeps the base of the power
            // below positive.
            if (q >= 1) continue;
            double a = std::pow(1 - q, p) * strength;
            const std::size_t k = std::size_t(j) * w_ + i;
            float& mask = freezeMask_[k];
            if (tool == LiquifyTool::freeze) {
                mask = float(std::min(mask + a, 1.0));
                continue;
            }
            if (tool == LiquifyTool::thaw) {
                mask = float(std::max(mask - a, 0.0));
                continue;
            }
            // A mask of 0.25 lets 75 % of the effect through; a fully frozen cell gets 0 and is
            // skipped. Freeze and thaw have branched off above, so the mask never hinders its own
            // editing.
            a *= 1 - mask;
            if (a <= 0) continue;
            double ddx = dx_[k], ddy = dy_[k];
            switch (tool) {
                case LiquifyTool::warp:
                    // Displacements say where to read from, so they run against the drag: moving 2
                    // cells right at full weight lowers dx by 2, and the cell shows what lay 2
                    // cells to its left.
                    ddx -= mx * a;
                    ddy -= my * a;
                    break;
                case LiquifyTool::pushLeft:
                case LiquifyTool::pushRight: {
                    // The movement is turned by a quarter: with pushLeft an upward stroke (my
                    // negative) raises dx, so cells read from their right and the picture shifts
                    // left.
                    const double s = tool == LiquifyTool::pushLeft ? 1 : -1;
                    ddx -= my * s * a;
                    ddy += mx * s * a;
                    break;
                }
                case LiquifyTool::pinch:
                    // Reading further out from the centre draws the picture inwards. A cell 10 to
                    // the right, at weight 1 and rate 1, gains 0.6 in dx; bloat subtracts the same
                    // amount.
                    ddx += gx * a * 0.06 * rate;
                    ddy += gy * a * 0.06 * rate;
                    break;
                case LiquifyTool::bloat:
                    ddx -= gx * a * 0.06 * rate;
                    ddy -= gy * a * 0.06 * rate;
                    break;
                case LiquifyTool::twirl: {
                    // Adds the difference between the cell's offset rotated by theta and the
                    // offset itself, so the centre stays put and the turn fades with the weight
                    // towards the rim.
                    const double theta = a * 0.08 * rate;
                    ddx += gx * std::cos(theta) - gy * std::sin(theta) - gx;
                    ddy += gx * std::sin(theta) + gy * std::cos(theta) - gy;
                    break;
                }
                case LiquifyTool::smooth:
                    ddx += (localMean(dxBefore, i, j) - ddx) * a;
                    ddy += (localMean(dyBefore, i, j) - ddy) * a;
                    break;
                case LiquifyTool::restore:
                    // Full weight halves the displacement, so repeated dabs bring 4 to 2, then 1,
                    // approaching zero gradually.
                    ddx *= 1 - 0.5 * a;
                    ddy *= 1 - 0.5 * a;
                    break;
                case LiquifyTool::freeze:
                case LiquifyTool::thaw:
                    break;
            }
            dx_[k] = float(ddx);
            dy_[k] = float(ddy);
        }
    }
}

cv::Mat LiquifyField::apply(const cv::Mat& image) const {
    cv::Mat warped(image.size(), image.type());
    applyWithin(image, warped, cv::Rect(cv::Point(), image.size()));
    return warped;
}

// OpenCV 4.6 has no relative-map flag for remap, so the maps carry each pixel's own position
// added to its offset, which reads exactly the same pixels.
void LiquifyField::applyWithin(const cv::Mat& image, cv::Mat& warped, const cv::Rect& area) const {
    if (area.empty()) return;
    const cv::Mat mapX = pixelMap(dx_, w_, h_, double(image.cols) / w_, image.size(), area, 0);
    const cv::Mat mapY = pixelMap(dy_, w_, h_, double(image.rows) / h_, image.size(), area, 1);
    // This is a view into the caller's image. Because its size and type already match, remap
    // writes into it rather than allocating; a `warped` of another type would be left unchanged.
    cv::Mat within = warped(area);
    cv::remap(image, within, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT, cv::Scalar());
}

cv::Rect LiquifyField::changedArea(const LiquifyField& other, cv::Size size) const {
    const cv::Rect whole(cv::Point(), size);
    if (other.w_ != w_ || other.h_ != h_) return whole;
    // The bounds start inverted, so the first differing cell sets all four and a right of -1
    // afterwards means none differed.
    int left = w_, right = -1, top = h_, bottom = -1;
    for (int row = 0; row < h_; ++row) {
        for (int column = 0; column < w_; ++column) {
            const std::size_t k = std::size_t(row) * w_ + column;
            // The comparison is exact, and leaves out the freeze mask because it has no part in
            // the warp.
            if (dx_[k] == other.dx_[k] && dy_[k] == other.dy_[k]) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) return {};
    // The bicubic enlargement reads the 4 x 4 cells around each pixel, so a cell reaches the
    // pixels up to two cells beyond it; one more keeps clear of rounding.
    const double cellWidth = double(size.width) / w_, cellHeight = double(size.height) / h_;
    // With 10 pixels per cell and changes in columns 10 to 12, the area spans x from (10 - 3) * 10
    // = 70 to (12 + 1 + 3) * 10 = 160. Rounding goes outwards, and the intersection below trims
    // what passes the image's edges.
    const cv::Point from(int(std::floor((left - kCubicReach) * cellWidth)),
                         int(std::floor((top - kCubicReach) * cellHeight)));
    const cv::Point to(int(std::ceil((right + 1 + kCubicReach) * cellWidth)),
                       int(std::ceil((bottom + 1 + kCubicReach) * cellHeight)));
    return cv::Rect(from, to) & whole;
}

std::optional<LiquifyField> LiquifyField::load(const fs::path& path) {
    std::error_code error;
    const auto status = fs::status(path, error);
    if (!fs::exists(status) || fs::is_directory(status)) return std::nullopt;

    QFile file(QString::fromStdString(path.string()));
    // Built only when called, so the message carries the file's error at that moment.
    const auto failed = [&] {
        return std::runtime_error("Cannot read the liquify file " + path.string() + ": " +
                                  file.errorString().toStdString());
    };
    if (!file.open(QIODevice::ReadOnly)) throw failed();
    const QByteArray header = file.read(kHeaderBytes);
    // Checked before the length, so that a failed read throws instead of passing for a short,
    // foreign file.
    if (file.error() != QFileDevice::NoError) throw failed();
    if (header.size() < kHeaderBytes || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    // The header is outside input: the sides are checked before any size is computed from
    // them, so the plane sizes below stay far from overflowing.
    const std::uint32_t w = bigEndianAt(header.data() + 4), h = bigEndianAt(header.data() + 8);
    if (w == 0 || h == 0 || w > kLargestFileSide || h > kLargestFileSide) return std::nullopt;
    const std::size_t cells = std::size_t(w) * h;
    const qint64 planeBytes = qint64(cells) * 4;
    // Anything after the third plane is not read.
    const QByteArray planes = file.read(3 * planeBytes);
    if (file.error() != QFileDevice::NoError) throw failed();
    if (planes.size() < 3 * planeBytes) return std::nullopt;

    LiquifyField field{int(w), int(h)};
    field.dx_ = planeAt(planes.data(), cells);
    field.dy_ = planeAt(planes.data() + planeBytes, cells);
    field.freezeMask_ = planeAt(planes.data() + 2 * planeBytes, cells);
    return field;
}

void LiquifyField::save(const fs::path& path) const {
    // A bare file name has no parent, and there is then no folder to create.
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    QByteArray bytes;
    bytes.reserve(kHeaderBytes + 3 * 4 * qsizetype(dx_.size()));
    bytes.append(kMagic, sizeof kMagic);
    appendBigEndian(bytes, std::uint32_t(w_));
    appendBigEndian(bytes, std::uint32_t(h_));
    appendPlane(bytes, dx_);
    appendPlane(bytes, dy_);
    appendPlane(bytes, freezeMask_);
    // The file is assembled in memory and handed over in one call; a returned text means failure
    // and becomes the exception's message.
    if (const auto failure = atomic_writer::write(path, bytes)) {
        throw std::runtime_error(failure->toStdString());
    }
}
