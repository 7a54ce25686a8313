/*
 * Turns an edited portrait into a JPEG document photo. The person is first blended onto a plain
 * colour at full size, then one affine warp scales, turns and places the head in the output
 * format, and on request the finished photo is repeated on a print sheet. Encoding comes last but
 * for the density, which is patched straight into the encoded bytes. Sizes are held in millimetres
 * and become pixels through one conversion, so photo, gaps and density agree on 300 dots per inch.
 */
#include "app/engine/ai/id_photo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/cv_io.h"
#include "app/l10n/tr.h"

namespace {

constexpr double kDpi = 300;
constexpr double kMmPerInch = 25.4;
// The print sheet: 4 x 6 inches, portrait, and the width and height its copies may take.
const cv::Size kSheet(1200, 1800);
// The 1200 x 1800 sheet is 101.6 x 152.4 mm at 300 dots per inch, so both usable sizes leave 3 mm
// over.
constexpr double kSheetUsableWidthMm = 98.6;
constexpr double kSheetUsableHeightMm = 149.4;
constexpr double kGapMm = 3;
// From the face box's top to the crown, as a share of the box's height.
constexpr double kCrownAboveFace = 0.45;

constexpr std::array<ai::Segment, 5> kPerson = {ai::Segment::hair, ai::Segment::bodySkin, ai::Segment::faceSkin,
                                                ai::Segment::clothes, ai::Segment::other};

double pixels(double mm) { return mm / kMmPerInch * kDpi; }

}  // namespace

std::vector<std::uint8_t> IdPhoto::render(const cv::Mat& image, const PhotoAnalysis& analysis,
                                          const IdPhotoSpec& spec, std::uint32_t background, int copies,
                                          double angle) {
    cv::Mat photo = _single(image, analysis, spec, background, angle);
    if (copies >= 2) photo = _sheet(photo, spec, copies);
    auto encoded = engine::encodeImage(".jpg", photo, {cv::IMWRITE_JPEG_QUALITY, 95});
    photo.release();
    if (!encoded) throw std::runtime_error(l10n::tr("Could not encode ID photo").toStdString());
    return _withDpi(std::move(*encoded));
}

cv::Mat IdPhoto::_single(const cv::Mat& image, const PhotoAnalysis& analysis, const IdPhotoSpec& spec,
                         std::uint32_t background, double angle) {
    // 1.
    const std::optional<Face> face = analysis.mainFace();
    if (!face) throw std::runtime_error(l10n::tr("No face found in this photo").toStdString());
    // 2.
    const int W = image.cols, H = image.rows;
    cv::Mat mask = analysis.mask(kPerson, W, H, 0.002);
    // 3.
    const cv::Scalar colour = _scalar(background);
    cv::Mat composite;
    {
        cv::Mat plate(H, W, CV_32FC3, colour);
        cv::Mat person;
        image.convertTo(person, CV_32FC3);
        // The blend is plate + (image - plate) * mask: weight 1 keeps the photo, 0 gives the
        // plate. The difference can be negative, which is why the work is done in floats.
        cv::subtract(person, plate, person);
        cv::Mat mask3;
        cv::merge(std::vector<cv::Mat>{mask, mask, mask}, mask3);
        mask.release();
        cv::multiply(person, mask3, person);
        mask3.release();
        cv::add(plate, person, composite);
    }
    // 4.
    const int pw = int(std::lround(pixels(spec.widthMm())));
    const int ph = int(std::lround(pixels(spec.heightMm())));
    // 5.
    const double yc = (face->y() - kCrownAboveFace * face->h()) * H;
    // Maps the head's 1.45 box heights to its share of the output. For a 45 mm photo ph is 531, so
    // a share of 0.74 asks for about 393 pixels; a box 500 pixels high means a head of 725, hence
    // a scale near 0.54.
    const double s = spec.headShare() * ph / ((1 + kCrownAboveFace) * face->h() * H);
    const double cx = (face->x() + face->w() / 2) * W;
    const double cy = (face->y() + face->h() / 2) * H;
    // 6.
    const double theta = -angle * std::numbers::pi / 180;
    // The matrix sends the face centre to x = pw / 2 and to its scaled distance below the crown in
    // y, so turning about that point does not shift it. Rows grow downwards, hence the minus in
    // theta for an anticlockwise turn.
    const double c = std::cos(theta), n = std::sin(theta);
    const cv::Matx23d toOutput(s * c, -s * n, pw / 2.0 - s * (c * cx - n * cy),  //
                               s * n, s * c, spec.topMargin() * ph + s * (cy - yc) - s * (n * cx + c * cy));
    // 7.
    cv::Mat placed;
    // Output areas that fall outside the source take the plate's colour, so they continue the
    // background without a seam.
    cv::warpAffine(composite, placed, toOutput, {pw, ph}, cv::INTER_AREA, cv::BORDER_CONSTANT, colour);
    composite.release();
    // 8.
    cv::Mat single;
    placed.convertTo(single, CV_8UC3);
    return single;
}

cv::Mat IdPhoto::_sheet(const cv::Mat& single, const IdPhotoSpec& spec, int copies) {
    // 1.
    cv::Mat sheet(kSheet, CV_8UC3, cv::Scalar::all(255));
    // 2.
    const int columns = std::max(1, int(std::floor(kSheetUsableWidthMm / (spec.widthMm() + kGapMm))));
    // Each copy is counted with one gap: 35 x 45 mm gives floor(98.6 / 38) = 2 columns and
    // floor(149.4 / 48) = 3 rows, at most 6 copies.
    const int rowsThatFit = std::max(1, int(std::floor(kSheetUsableHeightMm / (spec.heightMm() + kGapMm))));
    const int n = std::min(copies, columns * rowsThatFit);
    const int c = std::min(columns, n);
    // Division rounded up, so that a last, partly filled row counts when the block is centred: 5
    // copies in 2 columns take 3 rows.
    const int r = (n + c - 1) / c;
    // 3.
    const double cw = pixels(spec.widthMm()), chh = pixels(spec.heightMm()), gap = pixels(kGapMm);
    const double left = (kSheet.width - (c * cw + (c - 1) * gap)) / 2;
    const double top = (kSheet.height - (r * chh + (r - 1) * gap)) / 2;
    // 4.
    for (int i = 0; i < n; ++i) {
        const int x = int(std::lround((i % c) * (cw + gap) + left));
        const int y = int(std::lround((i / c) * (chh + gap) + top));
        single.copyTo(sheet(cv::Rect(x, y, single.cols, single.rows)));
        cv::rectangle(sheet, cv::Rect(x - 1, y - 1, single.cols + 2, single.rows + 2), cv::Scalar::all(200), 1,
                      cv::LINE_8);
    }
    return sheet;
}

std::vector<std::uint8_t> IdPhoto::_withDpi(std::vector<std::uint8_t> bytes) {
    // The size is tested first because the later tests and writes index up to byte 17. A stream
    // that does not open with a JFIF segment is returned as it came.
    if (bytes.size() <= 18 || bytes[2] != 0xFF || bytes[3] != 0xE0 || std::memcmp(&bytes[6], "JFIF", 4) != 0)
        return bytes;
    bytes[13] = 1;
    for (const std::size_t at : {14u, 16u}) {
        bytes[at] = 0x01;
        // 0x012C is 300, high byte first; unit 1 in byte 13 means dots per inch, and the two
        // densities start at bytes 14 and 16.
        bytes[at + 1] = 0x2C;
    }
    return bytes;
}

cv::Scalar IdPhoto::_scalar(std::uint32_t colour) {
    // The lowest byte is blue, so 0xFF3366CC becomes (204, 102, 51).
    return {double(colour & 0xFF), double((colour >> 8) & 0xFF), double((colour >> 16) & 0xFF)};
}
