#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <span>

// The last touches of a photo (clarity, vignette, grain), the keystone correction and the
// drawing of a frame image over a photo. Static, no state. Images are CV_8UC3; everything in
// floating point is done in bands of rows, so no full-size float image ever exists.
class Finish {
public:
    Finish() = delete;

    // Local contrast in the mid-tones, amount -1..1; in place.
    static void clarity(cv::Mat& image, double amount);
    // Darkens (amount > 0) or brightens (amount < 0) the corners, amount -1..1; in place.
    static void vignette(cv::Mat& image, double amount);
    // Colourless film grain of the same size relative to the picture at every render size,
    // amount 0..1; in place. The pattern differs from render to render.
    static void grain(cv::Mat& image, double amount);
    // Clarity, vignette and grain in this order, each left out at 0 (the grain at 0 or
    // below), amounts in the ranges above; the same pixels, and the same state of the calling
    // thread's generator, as the three calls one after another.
    static void apply(cv::Mat& image, double clarity, double vignette, double grain);
    // Keystone correction; a new image of the same size. Throws std::runtime_error
    // "Perspective correction is too strong" when a value of 2.5 or more (either sign) would
    // make the squeezed corners meet or cross.
    static cv::Mat perspective(const cv::Mat& image, double vertical, double horizontal);
    // Draws the frame in `png` (8-bit with alpha, stretched to the photo) over `image`, in
    // place. False, drawing nothing, for an empty or non-CV_8UC3 image or bytes that are no
    // 8-bit image with alpha.
    static bool frame(cv::Mat& image, std::span<const std::uint8_t> png);
    // The same with the frame already decoded: `overlay` is CV_8UC4, `image` CV_8UC3.
    static void drawFrame(cv::Mat& image, const cv::Mat& overlay);

private:
    // The one-channel plane repeated on three channels, into `merged`.
    static void _merge3(const cv::Mat& plane, cv::Mat& merged);
    // The grain's noise from `generator`, at its own size for a picture of `imageSize`:
    // CV_8U, 128 for no change.
    static cv::Mat _grainNoise(cv::Size imageSize, double amount, cv::RNG& generator);
    // `noise` stretched to the image and added to each channel; in place.
    static void _addGrain(cv::Mat& image, cv::Mat noise);
};
