#pragma once

#include <opencv2/core.hpp>

// The filters of the portrait retouch, each running in row bands on the cores with the same
// bytes as one call on the whole image, and each bounded in cost.
namespace retouch {

// The widest kernel a blur may use at full size.
inline constexpr int kMaxTaps = 61;
// The rows of its source an INTER_CUBIC enlargement reads on either side of where a row falls:
// two, and two more against rounding.
inline constexpr int kCubicReach = 4;

// `size` scaled by `factor`, rounded, each side at least one pixel: a sliver of a photo
// still shrinks.
cv::Size scaledSize(cv::Size size, double factor);

// The filters below that take `rows` compute those rows of their result with the bytes of a
// whole computation and skip what no such row needs: the other rows hold 0 or what the work
// for those rows gave, finite numbers of no meaning. A stage whose mask reaches only some rows
// needs nothing of the rest.

// GaussianBlur with a k x k kernel and `sigma` (BORDER_DEFAULT); on floats its pass across runs
// in row bands and its pass down in column strips.
cv::Mat gaussianBlur(const cv::Mat& image, int k, double sigma, cv::Range rows = cv::Range::all());
// medianBlur with aperture k (8-bit images).
cv::Mat medianBlur(const cv::Mat& image, int k);

// base + share x (image - its GaussianBlur with a k x k kernel and `sigma`), the blur taken
// on the image as floats: the texture of `image` laid over `base` (both CV_8UC3 of one size),
// as CV_32FC3.
cv::Mat withTexture(const cv::Mat& base, const cv::Mat& image, int k, double sigma, double share,
                    cv::Range rows = cv::Range::all());

// A Gaussian of any sigma at bounded cost: with a kernel of 2 ceil(3 sigma) + 1 taps up to
// kMaxTaps; above, on a copy shrunk by kMaxTaps / taps with INTER_AREA, blurred with kMaxTaps
// taps and the sigma shrunk alike, enlarged back with INTER_CUBIC.
cv::Mat boundedGauss(const cv::Mat& image, double sigma, cv::Range rows = cv::Range::all());

// How many rows on either side of its own a row of boundedGauss(image, sigma) reads.
int gaussReach(double sigma);

// The rows from the first to the last where `mask` (one channel) is not 0; empty without any.
cv::Range rowsReached(const cv::Mat& mask);

// inpaint (Telea) of `image` inside `spots` (8-bit, non-zero to fill), computed on the
// rectangle around them that holds every pixel the fill reads, so the rest of a large photo
// takes no part; the bytes are those of a fill of the whole image. A new image.
cv::Mat inpaintAround(const cv::Mat& image, const cv::Mat& spots, double radius);

}  // namespace retouch
