/*
 * Picks the face with the largest box, estimates the head from it and builds a crop in pixels,
 * which is turned into fractions of the image only at the end. The size is settled before the
 * position, because the clamps on top and left need the fitted sides.
 */
#include "app/engine/ai/auto_frame.h"

#include <algorithm>

#include "app/engine/ai/photo_analysis.h"

std::optional<CropFrame> AutoFrame::frameFor(const std::vector<Face>& faces, int width, int height,
                                             FrameStyle style) {
    // 1. and 2.
    const auto main = std::max_element(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
        return a.w() * a.h() < b.w() * b.h();
    });
    if (main == faces.end()) return std::nullopt;
    const double W = width;
    const double H = height;
    // 3.
    const double crown = (main->y() - 0.45 * main->h()) * H;
    // The head runs from 0.45 box heights above the box to its bottom, 1.45 box heights in all: y
    // 0.3 and h 0.2 in 1000 rows give crown 210 and head 290.
    const double head = (main->y() + main->h()) * H - crown;
    // 4. and 5.
    const double frameHeight = head / headShare(style);
    const double frameWidth = double(aspectWidth(style)) / aspectHeight(style) * frameHeight;
    const double k = std::min({W / frameWidth, H / frameHeight, 1.0});
    const double fittedHeight = frameHeight * k;
    const double fittedWidth = frameWidth * k;
    // 6.
    const double top = std::clamp(crown - topMargin(style) * fittedHeight, 0.0, H - fittedHeight);
    // 7. The nose is left out: a turned head keeps its eyes and mouth centred.
    const auto& marks = main->landmarks();
    const double centre = (marks[0].x + marks[1].x + marks[3].x + marks[4].x) / 4 * W;
    const double left = std::clamp(centre - fittedWidth / 2, 0.0, W - fittedWidth);
    // 8.
    return CropFrame{left / W, top / H, fittedWidth / W, fittedHeight / H};
}
