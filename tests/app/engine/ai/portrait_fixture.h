#pragma once

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/models/adjustments.h"

// A drawn portrait whose face, landmarks and segment maps are known exactly, drawable at any
// size: a skin oval with fine texture, eyes with whites, iris and red pupils, teeth between
// red lips with lip lines, dark spots of known size and contrast on the cheeks, one beside an eye and one on
// the clothes, a band of forehead wrinkles, hair above the face, a neck, clothes with folds
// and a background lit from the left; grey and dark strands in the hair, a tattoo on the neck,
// stubble on the chin and a blue band at the top of the background. Everything is placed in
// fractions of the picture.
namespace portrait {

using ai::Segment;

struct Point {
    double x, y;
};

inline constexpr double kBoxX = 0.36, kBoxY = 0.2, kBoxW = 0.28, kBoxH = 0.44;
inline constexpr Point kEyes[2] = {{0.44, 0.36}, {0.56, 0.36}};
inline constexpr Point kNose = {0.5, 0.46};
inline constexpr Point kMouth[2] = {{0.45, 0.54}, {0.55, 0.54}};
// The cheek spots, the one beside the left eye (inside its protected ellipse) and the one on
// the clothes; radius in fractions of the width.
inline constexpr Point kCheekSpots[2] = {{0.42, 0.46}, {0.58, 0.46}};
inline constexpr Point kEyeSpot = {0.47, 0.38};
inline constexpr Point kClothSpot = {0.35, 0.85};
inline constexpr double kSpotRadius = 0.003;
// The forehead wrinkles: rows of dark lines.
inline constexpr double kWrinkleRows[3] = {0.235, 0.25, 0.265};

// Strands across the hair above the forehead, at these columns, from kStrandTop to
// kStrandBottom: grey ones far above the hair's lightness and dark ones below it.
inline constexpr double kGreyStrands[3] = {0.44, 0.5, 0.56};
inline constexpr double kDarkStrands[2] = {0.47, 0.53};
inline constexpr double kStrandTop = 0.165, kStrandBottom = 0.19;
inline constexpr double kGreyStrandLevel = 190, kDarkStrandLevel = 50;
// A bare arm beside the person, with a tattoo of thin dark lines on it (centre and half sizes):
// the face's protected area does not reach it.
inline constexpr double kArmLeft = 0.14, kArmRight = 0.26, kArmTop = 0.6;
inline constexpr Point kTattoo = {0.2, 0.67};
inline constexpr double kTattooHalfW = 0.03, kTattooHalfH = 0.03;
// Stubble: dark specks on a grid over the chin.
inline constexpr double kStubbleLeft = 0.46, kStubbleRight = 0.54, kStubbleTop = 0.585, kStubbleBottom = 0.61;
inline constexpr double kStubbleStep = 0.008;
// The background above this row is a clear blue.
inline constexpr double kBlueBandBottom = 0.08;

// What a picture's point (fractions) belongs to.
inline Segment segmentAt(double u, double v) {
    const auto inside = [&](double cx, double cy, double rx, double ry) {
        return std::pow((u - cx) / rx, 2) + std::pow((v - cy) / ry, 2) <= 1;
    };
    if (inside(0.5, 0.42, 0.14, 0.22)) return Segment::faceSkin;
    if (inside(0.5, 0.36, 0.17, 0.22) && v < 0.42) return Segment::hair;
    if (u >= 0.45 && u <= 0.55 && v >= 0.6 && v < 0.74) return Segment::bodySkin;
    if (u >= kArmLeft && u <= kArmRight && v >= kArmTop && v < 0.74) return Segment::bodySkin;
    if (u >= 0.2 && u <= 0.8 && v >= 0.74) return Segment::clothes;
    return Segment::background;
}

inline Face face() {
    return Face(kBoxX, kBoxY, kBoxW, kBoxH,
                {{{kEyes[0].x, kEyes[0].y},
                  {kEyes[1].x, kEyes[1].y},
                  {kNose.x, kNose.y},
                  {kMouth[0].x, kMouth[0].y},
                  {kMouth[1].x, kMouth[1].y}}});
}

// The six maps of the layout, each cell wholly one class.
inline std::vector<PhotoAnalysis::Map> maps() {
    std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
    for (int i = 0; i < PhotoAnalysis::kGrid; ++i)
        for (int j = 0; j < PhotoAnalysis::kGrid; ++j) {
            const Segment s = segmentAt((j + 0.5) / PhotoAnalysis::kGrid, (i + 0.5) / PhotoAnalysis::kGrid);
            maps[std::size_t(s)][std::size_t(i * PhotoAnalysis::kGrid + j)] = 1.0f;
        }
    return maps;
}

inline PhotoAnalysis analysis(std::vector<Face> faces = {face()}) { return PhotoAnalysis(std::move(faces), maps()); }

inline cv::Point at(const Point& p, cv::Size size) {
    return {int(std::lround(p.x * size.width)), int(std::lround(p.y * size.height))};
}

// The portrait at width x height; the spots `spotDarkness` levels below the skin around them.
inline cv::Mat picture(int width, int height, int spotDarkness = 60) {
    cv::Mat image(height, width, CV_8UC3);
    cv::Mat noise(height, width, CV_8SC1);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, -8, 9);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const double u = (j + 0.5) / width, v = (i + 0.5) / height;
            const double n = noise.at<schar>(i, j);
            cv::Vec3d bgr;
            switch (segmentAt(u, v)) {
                case Segment::faceSkin:
                case Segment::bodySkin:
                    bgr = {150, 175, 215};
                    break;
                case Segment::hair:
                    bgr = {30, 40, 60};
                    break;
                case Segment::clothes:
                    bgr = cv::Vec3d(120, 50, 40) * (0.8 + 0.2 * std::sin(v * 160));
                    break;
                default: {
                    const double light = 70 + 120 * u;
                    bgr = v < kBlueBandBottom ? cv::Vec3d(210, 150, 80) : cv::Vec3d(light, 0.9 * light, 0.7 * light);
                }
            }
            image.at<cv::Vec3b>(i, j) =
                cv::Vec3b(cv::saturate_cast<uchar>(bgr[0] + n), cv::saturate_cast<uchar>(bgr[1] + n),
                          cv::saturate_cast<uchar>(bgr[2] + n));
        }
    const cv::Size size = image.size();
    const auto px = [&](double fraction) { return std::max(1, int(std::lround(fraction * width))); };
    const auto py = [&](double fraction) { return std::max(1, int(std::lround(fraction * height))); };
    for (const double row : kWrinkleRows)
        cv::line(image, at({0.45, row}, size), at({0.55, row}, size), cv::Scalar(120, 140, 180),
                 std::max(1, py(0.003)));
    for (const Point& eye : kEyes) {
        cv::ellipse(image, at(eye, size), cv::Size(px(0.04), py(0.018)), 0, 0, 360, cv::Scalar(170, 180, 200), -1);
        cv::circle(image, at(eye, size), px(0.012), cv::Scalar(40, 60, 90), -1);
        cv::circle(image, at(eye, size), px(0.005), cv::Scalar(40, 60, 200), -1);
    }
    const Point mouth = {(kMouth[0].x + kMouth[1].x) / 2, kMouth[0].y};
    cv::Mat lips = cv::Mat::zeros(size, CV_8U);
    cv::ellipse(lips, at(mouth, size), cv::Size(px(0.06), py(0.025)), 0, 0, 360, cv::Scalar(255), -1);
    image.setTo(cv::Scalar(70, 60, 170), lips);
    // The lip lines: a darker column every third pixel.
    for (int j = 0; j < width; j += 3) image.col(j).setTo(cv::Scalar(50, 40, 140), lips.col(j));
    cv::ellipse(image, at(mouth, size), cv::Size(px(0.04), py(0.01)), 0, 0, 360, cv::Scalar(160, 200, 200), -1);
    const int darker = spotDarkness;
    for (const Point& spot : kCheekSpots)
        cv::circle(image, at(spot, size), px(kSpotRadius), cv::Scalar(150 - darker, 175 - darker, 215 - darker), -1);
    cv::circle(image, at(kEyeSpot, size), px(kSpotRadius), cv::Scalar(150 - darker, 175 - darker, 215 - darker), -1);
    cv::circle(image, at(kClothSpot, size), px(kSpotRadius), cv::Scalar(20, 0, 0), -1);
    const auto strand = [&](double u, double level) {
        cv::line(image, at({u, kStrandTop}, size), at({u, kStrandBottom}, size), cv::Scalar::all(level),
                 std::max(1, px(0.002)));
    };
    for (const double u : kGreyStrands) strand(u, kGreyStrandLevel);
    for (const double u : kDarkStrands) strand(u, kDarkStrandLevel);
    const cv::Point inkFrom = at({kTattoo.x - kTattooHalfW, kTattoo.y - kTattooHalfH}, size);
    const cv::Point inkTo = at({kTattoo.x + kTattooHalfW, kTattoo.y + kTattooHalfH}, size);
    const int ink = std::max(1, px(0.003));
    cv::rectangle(image, inkFrom, inkTo, cv::Scalar(90, 60, 40), ink);
    cv::line(image, inkFrom, inkTo, cv::Scalar(90, 60, 40), ink);
    for (double v = kStubbleTop; v <= kStubbleBottom; v += kStubbleStep)
        for (double u = kStubbleLeft; u <= kStubbleRight; u += kStubbleStep)
            cv::circle(image, at({u, v}, size), std::max(0, px(0.0015) - 1), cv::Scalar(60, 70, 90), -1);
    return image;
}


// Every amount of the retouch table on, a sky and a skin finish chosen.
inline Adjustments everyAmount() {
    AdjustmentFields f;
    for (const auto amount : kAiAmountsAboveZero) f.*amount = 0.5;
    for (const auto amount : kAiAmountsNonZero) f.*amount = 0.3;
    f.hairHue = 20;
    f.skyStyle = 1;
    f.skinTexture = 2;
    f.skinTextureAmount = 0.5;
    f.textureKeep = 0.45;
    f.bgColor = 0;
    return Adjustments(std::move(f));
}

}  // namespace portrait

// The retouch's own operations, for the tests that check their worked numbers.
struct AiRetouchInternals {
    static cv::Mat gauss(const cv::Mat& image, double sigma) { return AiRetouch::_gauss(image, sigma); }
    static cv::Mat fastBlur(const cv::Mat& image, double fraction) { return AiRetouch::_fastBlur(image, fraction); }
    static cv::Mat blend(const cv::Mat& base, const cv::Mat& target, const cv::Mat& mask, double amount) {
        return AiRetouch::_blend(base, target, mask, amount);
    }
    static std::optional<cv::Mat> faceRegions(const std::vector<Face>& faces, const Adjustments& adjustments, int width,
                                              int height) {
        return AiRetouch::_faceRegions(faces, adjustments, width, height);
    }
    static cv::Mat eyeMask(const std::vector<Face>& faces, int width, int height) {
        return AiRetouch::_eyeMask(faces, width, height);
    }
    static cv::Mat removeBlemishes(const cv::Mat& image, const PhotoAnalysis& analysis, double amount,
                                   std::span<const ai::Segment> on = AiRetouch::kSkin, bool protect = true) {
        return AiRetouch::_removeBlemishes(image, analysis, amount, on, protect);
    }
    static cv::Mat smoothSurface(const cv::Mat& image, double strength, double keep,
                                 cv::Range rows = cv::Range::all()) {
        return AiRetouch::_smoothSurface(image, strength, keep, rows);
    }
    static cv::Mat slimFaces(const cv::Mat& image, const std::vector<Face>& faces, double amount) {
        return AiRetouch::_slimFaces(image, faces, amount);
    }
    static double smoothstep(double t) { return AiRetouch::_smoothstep(t); }
};
