#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <vector>

#include "app/models/quality_issue.h"

class Face;
class PhotoAnalysis;

// The faults found in one shot, in the order they were judged; empty for a good shot.
struct QualityReport {
    std::vector<QualityIssue> issues;
    friend bool operator==(const QualityReport&, const QualityReport&) = default;
};

// Judges a decoded shot for blur, shake, closed eyes and exposure from pixel statistics and
// the faces of its analysis, all measured on small grey samples so the cost hardly depends
// on the photo's size. Stateless.
class ShotQuality {
public:
    ShotQuality() = delete;

    // `image` is CV_8UC3 (BGR); without an analysis, or without a face of at least 48 pixels,
    // the whole frame is judged with thresholds of its own. Throws OpenCV's errors.
    static QualityReport check(const cv::Mat& image, const PhotoAnalysis* analysis);
    // The dark-band height of the face's more open eye, in hundredths of the eye distance;
    // none when the eyes are too small or too close (a turned face) to measure.
    static std::optional<double> eyeOpenness(const cv::Mat& grey, const Face& face);
    // How much a line blur still changes the sample (0 sharp .. 1 blurred) along the
    // horizontal, the vertical, the diagonal and the anti-diagonal.
    static std::array<double, 4> directionalBlur(std::span<const std::uint8_t> pixels, int width, int height);

private:
    struct Sample {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
    };
    struct Exposure {
        double mean = 0;
        double clipped = 0;
    };

    // The region of the grey image, shrunk to at most `maxSide` pixels on its longer side.
    static Sample _pixels(const cv::Mat& grey, const cv::Rect& rect, int maxSide);
    // The rectangle x, y, w, h (pixels) rounded into a W x H image, never empty.
    static cv::Rect _clampRect(int W, int H, double x, double y, double w, double h);
    // The four blur values of the sharpest textured tile of a 4 x 4 grid.
    static std::array<double, 4> _sharpestTile(const Sample& sample);
    static double _blurAlong(std::span<const std::uint8_t> pixels, int width, int height, int dx, int dy);
    // The dark band's height at one eye, measured on an eye-aligned 56 x 32 patch.
    static double _eyeGap(const cv::Mat& grey, cv::Point2d centre, double d, double angle);
    static Exposure _exposure(std::span<const std::uint8_t> bytes);
    static double _mean(std::span<const double> values);
};
