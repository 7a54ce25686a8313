#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/ai/auto_frame.h"
#include "app/engine/ai/photo_analysis.h"

namespace {

// Eyes and mouth corners symmetric about the box's middle, so the frame centres on the box.
Face faceAt(double x, double y, double w, double h) {
    return Face(x, y, w, h, {{{x + 0.3 * w, y + 0.4 * h}, {x + 0.7 * w, y + 0.4 * h}, {x + 0.9 * w, y + 0.6 * h},
                              {x + 0.35 * w, y + 0.8 * h}, {x + 0.65 * w, y + 0.8 * h}}});
}

struct FrameCase {
    const char* name;
    std::vector<Face> faces;
    FrameStyle style;
    CropFrame pixels;  // left, top, width, height in pixels of the 3000 x 2000 image
};

class FrameFor : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameFor, PlacesTheHeadAsTheStyleWants) {
    const FrameCase& c = GetParam();
    const std::optional<CropFrame> frame = AutoFrame::frameFor(c.faces, 3000, 2000, c.style);
    ASSERT_TRUE(frame);
    const CropFrame expected = {c.pixels[0] / 3000, c.pixels[1] / 2000, c.pixels[2] / 3000, c.pixels[3] / 2000};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*frame)[i], expected[i], 1e-4) << "value " << i;
}

// Crown at 420 px and a head of 580 px for the face (0.4, 0.3, 0.2, 0.2); its centre is at
// 1500 px. The nose (far right here) takes no part in the centre.
INSTANTIATE_TEST_SUITE_P(
    Faces, FrameFor,
    ::testing::Values(
        FrameCase{"id3x4", {faceAt(0.4, 0.3, 0.2, 0.2)}, FrameStyle::id3x4,
                  {1500 - 701.6129 / 2, 420 - 93.5484, 701.6129, 935.4839}},
        FrameCase{"yearbook", {faceAt(0.4, 0.3, 0.2, 0.2)}, FrameStyle::yearbook,
                  {1500 - 966.6667 / 2, 246, 966.6667, 1450}},
        // A head of 1.45 x 0.6 of the height needs 1.67 heights: shrunk to the full height.
        FrameCase{"closeUp", {faceAt(0.4, 0.3, 0.2, 0.6)}, FrameStyle::id4x6, {1500 - 1333.3333 / 2, 0, 1333.3333, 2000}},
        FrameCase{"rightEdge", {faceAt(0.85, 0.3, 0.1, 0.1)}, FrameStyle::yearbookSquare,
                  {3000 - 644.4444, 510 - 0.12 * 644.4444, 644.4444, 644.4444}},
        FrameCase{"tieTakesTheFirst", {faceAt(0.4, 0.3, 0.2, 0.2), faceAt(0.05, 0.1, 0.1, 0.4)}, FrameStyle::id3x4,
                  {1500 - 701.6129 / 2, 420 - 93.5484, 701.6129, 935.4839}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameFor, NoFaceNoFrame) { EXPECT_FALSE(AutoFrame::frameFor({}, 3000, 2000, FrameStyle::id3x4)); }

}  // namespace
