/*
 * Warps pictures and draws soft masks from geometry alone: a radial lens correction, masks of the
 * neck, lips and beard area, and a local reshaping of each face. Both warps build maps that tell
 * remap where in the source each output pixel reads, so a read moved outward pulls the content
 * inward. Face boxes and landmarks arrive as fractions and are scaled to pixels here. Masks are
 * drawn as hard ellipses and softened by one blur at the end.
 */
#include "app/engine/ai/retouch_extra.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/models/adjustments.h"

namespace {

// The lens map is computed on this many points per side and then enlarged: the per-pixel
// work is only the resize and the remap.
constexpr int kGridPoints = 64;

int sign(double v) { return (v > 0) - (v < 0); }

// A filled ellipse at `value` (limited to 0..1) over what is there; centre and semi-axes in
// fractions of the mask.
void fill(cv::Mat& mask, double cx, double cy, double rx, double ry, double value) {
    // An amount of zero or less leaves the mask alone, so it cannot erase an ellipse drawn before.
    if (value <= 0) return;
    const cv::Point centre(int(std::lround(cx * mask.cols)), int(std::lround(cy * mask.rows)));
    // Rounding could take a thin semi-axis to 0, so each is at least one pixel: 0.0045 of 100 rows
    // is 0.45 and is drawn as 1.
    const cv::Size axes(std::max(1, int(std::lround(rx * mask.cols))), std::max(1, int(std::lround(ry * mask.rows))));
    cv::ellipse(mask, centre, axes, 0, 0, 360, cv::Scalar::all(std::min(value, 1.0)), cv::FILLED, cv::LINE_8);
}

}  // namespace

cv::Mat RetouchExtra::lensDistortion(const cv::Mat& image, double amount) {
    const double width = image.cols, height = image.rows;
    // The corners lie at distance 1 from the centre. Amount 1 gives k = -0.18 and, with the zoom
    // of 0.82, a corner factor of 0.82 x 0.82 = 0.67, so the reads stay inside the picture. Amount
    // -1 gives 1.18 without zoom, and the reads past the corner are filled by the reflecting
    // border.
    const double k = -0.18 * amount;
    const double cx = width / 2, cy = height / 2;
    const double radius = std::sqrt(cx * cx + cy * cy);
    const double zoom = k >= 0 ? 1.0 : 1.0 + k;

    cv::Mat mapX(kGridPoints, kGridPoints, CV_32F), mapY(kGridPoints, kGridPoints, CV_32F);
    const double last = kGridPoints - 1;
    for (int i = 0; i < kGridPoints; ++i) {
        for (int j = 0; j < kGridPoints; ++j) {
            const double u = (j / last * width - cx) / radius;
            const double v = (i / last * height - cy) / radius;
            const double m = (1 + k * (u * u + v * v)) * zoom;
            mapX.at<float>(i, j) = float(u * m * radius + cx);
            mapY.at<float>(i, j) = float(v * m * radius + cy);
        }
    }
    // The displacement is a smooth polynomial of the position, so cubic interpolation between the
    // grid points is enough to follow it.
    cv::resize(mapX, mapX, image.size(), 0, 0, cv::INTER_CUBIC);
    cv::resize(mapY, mapY, image.size(), 0, 0, cv::INTER_CUBIC);
    cv::Mat corrected;
    cv::remap(image, corrected, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
    return corrected;
}

// With a face present a mask is returned even when both amounts are 0; it is then zero everywhere.
std::optional<cv::Mat> RetouchExtra::lineRegions(const std::vector<Face>& faces, const Adjustments& adjustments,
                                                 int width, int height, bool lower) {
    if (faces.empty()) return std::nullopt;
    const AdjustmentFields& f = adjustments.fields();
    cv::Mat mask = cv::Mat::zeros(height, width, CV_32F);
    double sigma = 1;
    // One blur serves the whole mask, so the widest face sets its strength: a face 0.2 wide at
    // 2000 pixels gives a sigma of 20.
    for (const Face& face : faces) sigma = std::max(sigma, 0.05 * face.w() * width);
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double x = face.x(), w = face.w(), h = face.h(), middle = x + w / 2;
        const double mcx = (p[3].x + p[4].x) / 2, mcy = (p[3].y + p[4].y) / 2;
        const double chin = face.y() + h;
        if (!lower) {
            fill(mask, middle, chin + 0.25 * h, 0.38 * w, 0.22 * h, f.neckLines);
            // Drawn second, the lips replace the neck's value wherever the two ellipses meet; the
            // amounts do not add up.
            fill(mask, mcx, mcy, 0.26 * w, 0.09 * h, f.lipLines);
            continue;
        }
        fill(mask, mcx, (p[2].y + mcy) / 2, 0.22 * w, 0.06 * h, 1);
        fill(mask, mcx, chin - 0.1 * h, 0.32 * w, 0.14 * h, 1);
        // The sign pushes each ellipse away from the face's middle, whichever corner comes first.
        for (const FacePoint& corner : {p[3], p[4]})
            fill(mask, corner.x + sign(corner.x - middle) * 0.12 * w, mcy + 0.05 * h, 0.12 * w, 0.2 * h, 1);
        // The mouth itself stays: both semi-axes follow the mouth's width.
        const double d = std::abs(p[4].x - p[3].x);
        // This must follow the face's beard ellipses to cut into them, and it calls OpenCV
        // directly because fill ignores the value 0. A mouth 0.08 wide at 1000 pixels clears
        // semi-axes of 56 and 28 pixels.
        cv::ellipse(mask, cv::Point(int(std::lround(mcx * width)), int(std::lround(mcy * height))),
                    cv::Size(std::max(1, int(std::lround(0.7 * d * width))), std::max(1, int(std::lround(0.35 * d * width)))),
                    0, 0, 360, cv::Scalar::all(0), cv::FILLED, cv::LINE_8);
    }
    // Through the bounded blur: at 12 megapixels the feather would take hundreds of taps.
    return retouch::boundedGauss(mask, sigma);
}

namespace {

// (1 - q)^2 inside a bump (q < 1), 0 outside it.
double bump(double q) { return q < 1 ? (1 - q) * (1 - q) : 0; }

double squared(double v) { return v * v; }

// Where one face's warp acts, in pixels: 1.8 face widths by 1.7 face heights around its box.
cv::Rect shapingArea(const Face& face, cv::Size size) {
    const double fw = face.w() * size.width, fh = face.h() * size.height;
    // Clamping happens before the cast, so a box far outside the picture still gives an int in
    // range.
    const auto across = [&](double v) { return int(std::clamp(v, 0.0, double(size.width))); };
    const auto down = [&](double v) { return int(std::clamp(v, 0.0, double(size.height))); };
    const int left = across(std::floor(face.x() * size.width - 0.4 * fw));
    const int right = across(std::ceil((face.x() + face.w()) * size.width + 0.4 * fw));
    const int top = down(std::floor(face.y() * size.height - 0.1 * fh));
    // The margin is largest below the box because the double-chin term acts down to 0.38 face
    // heights under the chin and reads lower still.
    const int bottom = down(std::ceil((face.y() + face.h()) * size.height + 0.6 * fh));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// The source position of each pixel of `area` relative to it, moved by the four shaping terms.
void shapingMaps(const Face& face, cv::Size size, cv::Rect area, const AdjustmentFields& f, cv::Mat& mapX, cv::Mat& mapY) {
    const double W = size.width, H = size.height;
    const double fw = face.w() * W, fh = face.h() * H;
    const auto& p = face.landmarks();
    const double fcx = (face.x() + face.w() / 2) * W, chin = (face.y() + face.h()) * H;
    const double nx = p[2].x * W, ny = p[2].y * H;
    const double ey = (p[0].y + p[1].y) / 2 * H, my = (p[3].y + p[4].y) / 2 * H;
    std::array<cv::Point2d, 2> cheeks, corners;
    for (std::size_t i = 0; i < 2; ++i) {
        const double ex = p[i].x * W;
        // Halfway between the eye and mouth lines, a little outward of the eye.
        cheeks[i] = {ex + sign(ex - fcx) * 0.06 * fw, ey + (my - ey) * 0.5};
        corners[i] = {p[3 + i].x * W, p[3 + i].y * H};
    }
    mapX.create(area.size(), CV_32F);
    mapY.create(area.size(), CV_32F);
    // Each band writes only its own rows of the two maps, so the threads need no lock.
    cv::parallel_for_(cv::Range(0, area.height), [&](const cv::Range& rows) {
        for (int i = rows.start; i < rows.end; ++i) {
            float* xs = mapX.ptr<float>(i);
            float* ys = mapY.ptr<float>(i);
            const double py = area.y + i;
            for (int j = 0; j < area.width; ++j) {
                const double px = area.x + j;
                double dx = 0, dy = 0;
                if (f.noseSlim > 0) {
                    const double e = px - nx;
                    const double q = squared(e) / squared(0.15 * fw) + squared(py - (ny - 0.04 * fh)) / squared(0.2 * fh);
                    // Reads move away from the nose's axis, which narrows it. With a face 200
                    // pixels wide, amount 1 and e = 15 at the ellipse's centre height, q is 0.25,
                    // the bump 0.5625 and dx about 2.5.
                    dx += 0.3 * f.noseSlim * e * bump(q);
                }
                if (f.cheekPlump > 0) {
                    for (const cv::Point2d& c : cheeks) {
                        const double b = bump(squared(px - c.x) / squared(0.2 * fw) + squared(py - c.y) / squared(0.18 * fh));
                        // The opposite sign to the nose: reads move towards the cheek's centre,
                        // which enlarges it.
                        dx -= 0.18 * f.cheekPlump * (px - c.x) * b;
                        dy -= 0.18 * f.cheekPlump * (py - c.y) * b;
                    }
                }
                if (f.smile > 0) {
                    for (const cv::Point2d& m : corners) {
                        const double b = bump(squared(px - m.x) / squared(0.12 * fw) + squared(py - m.y) / squared(0.09 * fh));
                        // Reading lower lifts the corner, and reading nearer the middle widens the
                        // mouth: 5.4 pixels up for a face 300 high at amount 1.
                        dy += 0.018 * fh * f.smile * b;
                        dx -= sign(m.x - fcx) * 0.006 * fw * f.smile * b;
                    }
                }
                if (f.doubleChin > 0) {
                    const double q =
                        squared(px - fcx) / squared(0.38 * fw) + squared(py - (chin + 0.16 * fh)) / squared(0.22 * fh);
                    dy += 0.07 * fh * f.doubleChin * bump(q);
                }
                // Positions are relative to the area, as remap gets only that cut-out; the terms
                // above use picture coordinates.
                xs[j] = float(j + dx);
                ys[j] = float(i + dy);
            }
        }
    });
}

}  // namespace

// Faces are warped one after another on the same result, so where two areas overlap the later face
// works on pixels the earlier one already moved.
cv::Mat RetouchExtra::shapeFaces(const cv::Mat& image, const std::vector<Face>& faces, const Adjustments& adjustments) {
    constexpr int kSmallestSide = 8;
    cv::Mat result = retouch::copied(image);
    for (const Face& face : faces) {
        const cv::Rect area = shapingArea(face, image.size());
        // Besides skipping faces too small to reshape, this keeps zero-sized boxes away from the
        // divisions by face width and height.
        if (area.width < kSmallestSide || area.height < kSmallestSide) continue;
        cv::Mat mapX, mapY, warped;
        shapingMaps(face, image.size(), area, adjustments.fields(), mapX, mapY);
        cv::remap(result(area).clone(), warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REFLECT);
        warped.copyTo(result(area));
    }
    return result;
}
