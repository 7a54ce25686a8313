#pragma once

#include <array>
#include <optional>
#include <vector>

#include "app/models/frame_style.h"

class Face;

// A crop frame: left, top, width and height as fractions of the oriented image.
using CropFrame = std::array<double, 4>;

// Framing of portrait series: the crop that gives the main face's head the style's size and
// place, so every shot of a series sits alike.
class AutoFrame {
public:
    AutoFrame() = delete;

    // The frame for the faces found in a width x height image; none without faces. A frame
    // that would not fit is shrunk to fit, never enlarged, and kept inside the image.
    static std::optional<CropFrame> frameFor(const std::vector<Face>& faces, int width, int height, FrameStyle style);
};
