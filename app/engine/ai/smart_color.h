#pragma once

#include <opencv2/core.hpp>
#include <vector>

class Adjustments;
namespace engine {
class BandScratch;
}

// Colour statistics in CIE L*a*b*: measuring a photo, moving a photo towards a reference, and
// proposing an automatic colour edit. Images are CV_8UC3. The statistics are six values: mean
// and standard deviation of L* (0..100), of a* and of b* (about -127..127), in that order.
class SmartColor {
public:
    SmartColor() = delete;

    // Measured in bands, so no full-size float image is made.
    static std::vector<double> labStats(const cv::Mat& image);
    // Moves the photo's L*a*b* means and spreads towards `stats` at `strength` (0..1), in
    // place: at 1 the photo takes the reference's mean and spread; a channel of (nearly) no
    // spread is only shifted. Works in bands (at most 256 rows), so the float copies stay
    // small. Throws std::invalid_argument unless `stats` holds six values.
    static void match(cv::Mat& image, const std::vector<double>& stats, double strength);
    // `adjustments` with exposure, contrast, highlights, shadows, temperature, tint and
    // vibrance proposed from the photo (measured on a copy at most 800 pixels long); vibrance
    // is never lowered. (The operation the controller offers as automatic colour.)
    static Adjustments autoColor(const cv::Mat& image, const Adjustments& adjustments);

private:
    // The L*a*b* of the rows `band`, in the scratch of its thread.
    static cv::Mat _labOf(const cv::Mat& band, engine::BandScratch& scratch);
    static cv::Mat _small(const cv::Mat& image);
};
