#include "app/engine/ai/smart_eraser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/ai_models.h"

namespace {

constexpr int kNetworkSide = 512;
constexpr int kMinSquare = 384;
// The square is this many times the painted extent, so the network sees the surroundings.
constexpr double kContext = 2.2;
// The brush paints this much wider than the stroke's radius.
constexpr double kBrushGrowth = 1.15;

// The painted area, unrounded and not clamped to the image.
struct Box {
    double left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

// The stroke mask (CV_8UC1, 255 where painted) and its box.
Box paint(cv::Mat& mask, const std::vector<EraseStroke>& strokes) {
    const double W = mask.cols, H = mask.rows, L = std::max(W, H);
    Box box{W, H, 0, 0};
    for (const EraseStroke& stroke : strokes) {
        const int r = std::max(2, int(std::lround(stroke.radius * L * kBrushGrowth)));
        cv::Point previous;
        for (std::size_t i = 0; i < stroke.points.size(); ++i) {
            const double px = stroke.points[i].x * W, py = stroke.points[i].y * H;
            const cv::Point at(int(std::lround(px)), int(std::lround(py)));
            cv::circle(mask, at, r, cv::Scalar(255), cv::FILLED, cv::LINE_8);
            if (i > 0) cv::line(mask, previous, at, cv::Scalar(255), 2 * r, cv::LINE_8);
            previous = at;
            box = {std::min(box.left, px - r), std::min(box.top, py - r), std::max(box.right, px + r),
                   std::max(box.bottom, py + r)};
        }
    }
    return box;
}

// The squares to erase: one around the box centre, at least kMinSquare and kContext times the
// painted extent, never beyond the image's shorter side; a box longer than that side gets
// evenly spaced, overlapping squares along its longer axis, from end to end.
std::vector<cv::Rect> squaresFor(const Box& box, cv::Size image) {
    const int shorter = std::min(image.width, image.height);
    const double boxW = box.right - box.left, boxH = box.bottom - box.top;
    const int S = std::min(shorter, std::max(kMinSquare, int(std::lround(kContext * std::max(boxW, boxH)))));
    const auto corner = [S](double centre, int limit) {
        return std::clamp(int(std::lround(centre - S / 2.0)), 0, limit - S);
    };
    const int x = corner((box.left + box.right) / 2, image.width);
    const int y = corner((box.top + box.bottom) / 2, image.height);

    const bool wide = boxW >= boxH;
    const int limit = wide ? image.width : image.height;
    const double from = std::max(0.0, wide ? box.left : box.top);
    const double to = std::min(double(limit), wide ? box.right : box.bottom);
    const double extent = to - from;
    if (extent <= S) return {{x, y, S, S}};
    // One more square than the extent needs, so neighbours overlap.
    const int count = int(std::floor(extent / S)) + 1;
    std::vector<cv::Rect> squares;
    for (int i = 0; i < count; ++i) {
        const int along = std::clamp(int(std::lround(from + i * (extent - S) / (count - 1))), 0, limit - S);
        squares.push_back(wide ? cv::Rect(along, y, S, S) : cv::Rect(x, along, S, S));
    }
    return squares;
}

// Fills the painted pixels of one square of `result` in place.
void eraseSquare(cv::Mat& result, const cv::Mat& mask, const cv::Rect& square, AiModels& models,
                 const SmartEraser::StepCallback& onStep) {
    const auto step = [&](std::string_view name) {
        if (onStep) onStep(name, square);
    };
    cv::Mat photoCrop = result(square);
    const cv::Mat maskCrop = mask(square);
    const int S = square.width;
    const cv::Size network(kNetworkSide, kNetworkSide);
    // 5.
    cv::Mat imageBlob, maskBlob;
    {
        cv::Mat small, smallMask;
        cv::resize(photoCrop, small, network, 0, 0, cv::INTER_AREA);
        cv::resize(maskCrop, smallMask, network, 0, 0, cv::INTER_NEAREST);
        cv::threshold(smallMask, smallMask, 0, 255, cv::THRESH_BINARY_INV);
        imageBlob = cv::dnn::blobFromImage(small, 1.0, {}, {}, true, false, CV_8U);
        maskBlob = cv::dnn::blobFromImage(smallMask, 1.0, {}, {}, false, false, CV_8U);
    }
    step("crop resize");
    // 6.
    cv::dnn::Net& net = models.inpainter();
    net.setInput(imageBlob, "image");
    net.setInput(maskBlob, "mask");
    cv::Mat output = net.forward();
    imageBlob.release();
    maskBlob.release();
    step("forward");
    // 7.
    cv::Mat filled;
    {
        // The answer is contiguous: three planes of floats, red, green, blue. Each plane is
        // rounded to 8 bits before the merge, as the merged image's conversion would round it.
        float* planes = output.ptr<float>();
        const int plane = kNetworkSide * kNetworkSide;
        std::vector<cv::Mat> bgr(3);
        for (int c = 0; c < 3; ++c) cv::Mat(network, CV_32F, planes + (2 - c) * plane).convertTo(bgr[c], CV_8U);
        output.release();
        cv::Mat small;
        cv::merge(bgr, small);
        cv::resize(small, filled, {S, S}, 0, 0, cv::INTER_CUBIC);
    }
    step("resize back");
    // 8. The blur of the unpainted rest is 0, so only the painted pixels and the kernel's reach
    // around them are blurred, from a float copy that holds what the kernel reads there (the
    // crop's own pixels, reflected at its edges as for the whole crop).
    const double sigma = std::max(1.0, S / 256.0);
    const int kernel = 2 * int(std::ceil(3 * sigma)) + 1;
    const cv::Point half(kernel / 2, kernel / 2);
    const cv::Size grow(kernel - 1, kernel - 1);
    const cv::Rect whole(0, 0, S, S);
    const cv::Rect reach = (cv::boundingRect(maskCrop) - half + grow) & whole;
    if (reach.empty()) return;
    cv::Mat weight;
    {
        const cv::Rect read = (reach - half + grow) & whole;
        cv::Mat painted;
        maskCrop(read).convertTo(painted, CV_32F, 1 / 255.0);
        cv::GaussianBlur(painted(reach - read.tl()), weight, {kernel, kernel}, sigma);
    }
    step("blur");
    // 9., 10.: P + (N - P) x K in floats, rounded and saturated to 8 bits, in place; a weight
    // of 0 keeps the pixel exactly.
    cv::parallel_for_(cv::Range(0, reach.height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            std::uint8_t* kept = photoCrop.ptr<std::uint8_t>(reach.y + y) + 3 * reach.x;
            const std::uint8_t* fill = filled.ptr<std::uint8_t>(reach.y + y) + 3 * reach.x;
            const float* k = weight.ptr<float>(y);
            for (int x = 0; x < reach.width; ++x) {
                if (k[x] == 0) continue;
                for (int c = 3 * x; c < 3 * x + 3; ++c)
                    kept[c] = cv::saturate_cast<std::uint8_t>(float(kept[c]) +
                                                              (float(fill[c]) - float(kept[c])) * k[x]);
            }
        }
    });
    step("blend");
}

}  // namespace

cv::Mat SmartEraser::erase(const cv::Mat& image, const std::vector<EraseStroke>& strokes, AiModels& models,
                           const StepCallback& onStep) {
    // 1., 2.
    cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
    const Box box = paint(mask, strokes);
    // 3., 10.
    cv::Mat result = image.clone();
    if (box.empty()) return result;
    // 4.
    for (const cv::Rect& square : squaresFor(box, image.size())) eraseSquare(result, mask, square, models, onStep);
    return result;
}
