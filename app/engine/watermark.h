#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

// A studio's mark drawn onto an exported photo: an encoded image with its own transparency
// (in practice the studio's text drawn as a PNG) in one cell of a 3 x 3 grid over the photo.
// An immutable value; `FrameOverlay` is the kind that lays a frame under it, and whoever
// exports only calls `apply`.
class Watermark {
public:
    // `position`: column position mod 3 (left, centre, right), row position div 3 (top,
    // middle, bottom); `size`: the mark's width as a fraction of the photo's; `opacity`, 0..1,
    // multiplies the mark's own alpha.
    Watermark(std::vector<std::uint8_t> image, int position, double size, double opacity);
    virtual ~Watermark() = default;
    Watermark(const Watermark&) = default;
    Watermark& operator=(const Watermark&) = default;

    const std::vector<std::uint8_t>& image() const { return image_; }
    int position() const { return position_; }
    double size() const { return size_; }
    double opacity() const { return opacity_; }

    // Draws onto `image` in place; an empty or non-CV_8UC3 image is left as it is. Throws
    // std::runtime_error "Watermark position must be 0 to 8" for a position outside the grid,
    // and "Could not draw the watermark: …" when the mark's image is no 8-bit image with
    // alpha or the drawing fails, so that no photo leaves unmarked as if all went well. A
    // lack of memory passes on as std::bad_alloc.
    virtual void apply(cv::Mat& image) const;

private:
    // The photo's region the mark of `markSize` covers: the margin is 3 % of the photo's
    // shorter side, the mark at least 8 x 2 pixels and at most the photo.
    cv::Rect _placement(cv::Size photo, cv::Size markSize) const;
    void _draw(cv::Mat& image) const;

    std::vector<std::uint8_t> image_;
    int position_;
    double size_;
    double opacity_;
};
