// Amounts and faces from outside at their extremes, and the smallest and thinnest pictures:
// the retouch finishes without a crash or a sanitizer report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "app/engine/ai/ai_retouch.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

// Non-finite inputs, shared by the amount cases and the face constructor checks below. They need
// separate cases because every ordered comparison with NaN is false, while infinity does compare
// as larger than any finite limit.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every retouch amount at `value`, a sky and a skin finish chosen.
Adjustments everyAmountAt(double value) {
    // The loops write through member pointers, so an amount added to either table is covered here
    // without a change. The value goes in raw, even when negative or NaN.
    AdjustmentFields f;
    for (const auto amount : kAiAmountsAboveZero) f.*amount = value;
    for (const auto amount : kAiAmountsNonZero) f.*amount = value;
    f.textureKeep = value;
    f.skinTextureAmount = value;
    f.bgColor = 0xFF102030;
    f.skyStyle = 3;
    f.skinTexture = 3;
    return Adjustments(std::move(f));
}

// One point serves as all five landmarks, so the distance between the eyes and the mouth's width
// are both zero.
Face faceAt(double x, double y, double w, double h, FacePoint landmark) {
    return Face(x, y, w, h, {{landmark, landmark, landmark, landmark, landmark}});
}

class ExtremeAmount : public testing::TestWithParam<double> {};

// Only size and type are checked, since an amount such as NaN has no expected picture.
TEST_P(ExtremeAmount, RetouchesThePortrait) {
    const cv::Mat out = AiRetouch::apply(portrait::picture(96, 72), everyAmountAt(GetParam()), portrait::analysis());
    EXPECT_EQ(out.size(), cv::Size(96, 72));
    EXPECT_EQ(out.type(), CV_8UC3);
}

INSTANTIATE_TEST_SUITE_P(Values, ExtremeAmount, testing::Values(-1e6, 1e6, kInf, -kInf, kNaN, 1.0));

struct OddFace {
    const char* name;
    Face face;
};

class OddFaces : public testing::TestWithParam<OddFace> {};

TEST_P(OddFaces, AreRetouchedAtEveryAmount) {
    // The segment maps stay those of the ordinary portrait, so they disagree with the odd face.
    const PhotoAnalysis analysis({GetParam().face}, portrait::maps());
    for (const double value : {1.0, 1e6}) {
        const cv::Mat out = AiRetouch::apply(portrait::picture(96, 72), everyAmountAt(value), analysis);
        EXPECT_EQ(out.size(), cv::Size(96, 72));
    }
}

// The outside box spans 1.5 to 1.8 across and -0.8 to -0.5 down, clear of the picture's 0 to 1.
// The huge one is still finite, so it can be constructed, but its pixel coordinates fit no
// integer.
INSTANTIATE_TEST_SUITE_P(Faces, OddFaces,
                         testing::Values(OddFace{"landmarks_on_one_point", faceAt(0.3, 0.2, 0.4, 0.5, {0.5, 0.4})},
                                         OddFace{"zero_box", faceAt(0.5, 0.5, 0, 0, {0.5, 0.5})},
                                         OddFace{"outside_the_image", faceAt(1.5, -0.8, 0.3, 0.3, {1.6, -0.7})},
                                         OddFace{"huge", faceAt(1e300, -1e300, 1e300, 1e300, {1e300, -1e300})}),
                         [](const auto& info) { return std::string(info.param.name); });

// A face that is no number is left out where faces are made: it cannot exist.
TEST(OddFace, ThatIsNoNumberCannotBeMade) {
    // One bad number is enough, in the box or in a landmark.
    EXPECT_THROW(faceAt(kNaN, 0.2, 0.3, 0.3, {0.5, 0.5}), std::invalid_argument);
    EXPECT_THROW(faceAt(0.2, 0.2, 0.3, 0.3, {kNaN, 0.5}), std::invalid_argument);
    EXPECT_THROW(faceAt(0.2, 0.2, kInf, 0.3, {0.5, 0.5}), std::invalid_argument);
}

class SmallPicture : public testing::TestWithParam<cv::Size> {};

TEST_P(SmallPicture, IsRetouchedAtItsSize) {
    const cv::Size size = GetParam();
    for (const double value : {1.0, 1e6}) {
        const cv::Mat out =
            AiRetouch::apply(portrait::picture(size.width, size.height), everyAmountAt(value), portrait::analysis());
        EXPECT_EQ(out.size(), size);
    }
}

// At 3000 x 2 the portrait's face box is 840 pixels wide but only 0.88 high.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallPicture, testing::Values(cv::Size(1, 1), cv::Size(8, 8), cv::Size(3000, 2)),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
