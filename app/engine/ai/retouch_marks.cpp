// Marks taken off the picture: tattoos, stubble specks and grey strands.
#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_pixels.h"

namespace {

// The marks are grown by a closing and a dilation with this element: 9 pixels in all, well
// inside kMarkGrowth.
constexpr int kMarkElement = 7;
constexpr int kMarkGrowth = 16;

cv::Mat ellipseElement(int k) { return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)); }

// The picture's local background: a median over about 2 % of its long side, found on a
// quarter-size copy.
cv::Mat localBackground(const cv::Mat& image) {
    const int side = std::max(image.cols, image.rows);
    const int k = std::clamp(int(std::lround(0.02 * side)) | 1, 5, 99);
    cv::Mat small, background;
    cv::resize(image, small, cv::Size(std::max(8, image.cols / 4), std::max(8, image.rows / 4)), 0, 0, cv::INTER_AREA);
    cv::resize(retouch::medianBlur(small, (k / 4) | 1), background, image.size(), 0, 0, cv::INTER_LINEAR);
    return background;
}

}  // namespace

cv::Mat RetouchExtra::removeTattoos(const cv::Mat& image, const PhotoAnalysis& analysis, double amount) {
    const double a = std::clamp(amount, 0.0, 1.0);
    const cv::Mat skin = retouch::hardArea(analysis.mask(AiRetouch::kSkin, image.cols, image.rows, 0));
    // Ink counts on skin alone: the search runs on the skin's bounding box and, around it, the
    // reach of the closing and the dilation that grow the marks.
    const cv::Rect inside = cv::boundingRect(skin);
    if (inside.empty()) return image.clone();
    const cv::Rect area = cv::Rect(inside.x - kMarkGrowth, inside.y - kMarkGrowth, inside.width + 2 * kMarkGrowth,
                                   inside.height + 2 * kMarkGrowth) &
                          cv::Rect(0, 0, image.cols, image.rows);
    cv::Mat candidates;
    cv::absdiff(image(area), localBackground(image)(area), candidates);
    cv::cvtColor(candidates, candidates, cv::COLOR_BGR2GRAY);
    cv::threshold(candidates, candidates, 55 - 25 * a, 255, cv::THRESH_BINARY);
    cv::bitwise_and(candidates, skin(area), candidates);
    for (const Face& face : analysis.faces()) {
        const double fw = face.w() * image.cols, fh = face.h() * image.rows;
        const cv::Point centre(int(std::lround((face.x() + face.w() / 2) * image.cols)),
                               int(std::lround((face.y() + face.h() / 2) * image.rows)));
        cv::ellipse(candidates, centre - area.tl(), cv::Size(int(std::lround(0.6 * fw)), int(std::lround(0.7 * fh))),
                    0, 0, 360, cv::Scalar(0), cv::FILLED);
    }
    const cv::Mat element = ellipseElement(kMarkElement);
    cv::morphologyEx(candidates, candidates, cv::MORPH_CLOSE, element);
    cv::dilate(candidates, candidates, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat marks = cv::Mat::zeros(image.size(), CV_8U);
    candidates.copyTo(marks(area));
    return retouch::inpaintAround(image, marks, std::max(3.0, std::max(image.cols, image.rows) / 300.0));
}

cv::Mat RetouchExtra::removeSpecks(const cv::Mat& image, double scale) {
    const int k = std::clamp(int(std::lround(0.012 * scale)), 3, 25) | 1;
    cv::Mat closed;
    // The border takes no part: a border of 0 would darken the closing's erosion along the
    // picture's edges.
    cv::morphologyEx(image, closed, cv::MORPH_CLOSE, ellipseElement(k), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    return retouch::converted(retouch::gaussianBlur(closed, k, k / 3.0), CV_32F);
}

cv::Mat RetouchExtra::coverGreyHair(const cv::Mat& c, const cv::Mat& hairMask, double amount) {
    const cv::Mat hard = retouch::hardArea(hairMask);
    // Over an empty hair area the mean would be black and every soft strand painted so.
    if (cv::countNonZero(hard) == 0) return c.clone();
    const cv::Scalar mean = cv::mean(c, hard);
    const double luma = 0.114 * mean[0] + 0.587 * mean[1] + 0.299 * mean[2];
    const cv::Mat fine = retouch::gaussianBlur(c, 5, 1.5);
    const double share = std::clamp(amount, 0.0, 1.0);
    return retouch::inBands(c.size(), CV_32FC3, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
        const int n = rows.size();
        // Strands 25 levels above the hair's mean start to count, 70 above it are covered fully.
        cv::Mat weight = scratch.rows(0, CV_32F, n);
        cv::cvtColor(c.rowRange(rows), weight, cv::COLOR_BGR2GRAY);
        weight.convertTo(weight, CV_32F, 1.0 / 45, -(luma + 25) / 45);
        cv::max(weight, cv::Scalar::all(0), weight);
        cv::min(weight, cv::Scalar::all(1), weight);
        cv::multiply(weight, hairMask.rowRange(rows), weight, share);
        cv::Mat weight3 = scratch.rows(1, CV_32FC3, n);
        const std::array<cv::Mat, 3> planes = {weight, weight, weight};
        cv::merge(planes.data(), planes.size(), weight3);
        cv::Mat paint = scratch.rows(2, CV_32FC3, n);
        cv::subtract(c.rowRange(rows), fine.rowRange(rows), paint);
        paint.convertTo(paint, CV_32F, 0.6);
        cv::add(paint, mean, paint);
        cv::subtract(paint, c.rowRange(rows), paint);
        cv::multiply(paint, weight3, paint);
        cv::add(c.rowRange(rows), paint, target);
    });
}
