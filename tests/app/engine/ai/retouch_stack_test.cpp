// How the later stages stack: the balance before the cleaning, the background colour over the
// bokeh, the eye and teeth edits and catchlights on one copy in order, shaping after slimming.
#include <gtest/gtest.h>

#include <array>

#include "../image_checks.h"
#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_more.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;

constexpr int kWidth = 480, kHeight = 360;

class RetouchStack : public testing::Test {
protected:
    const cv::Mat photo = portrait::picture(kWidth, kHeight);
    const PhotoAnalysis analysis = portrait::analysis();

    cv::Mat retouched(const AdjustmentFields& f) const { return AiRetouch::apply(photo.clone(), Adjustments(f), analysis); }
    cv::Mat fullBackground() const {
        return analysis.mask(AiRetouch::kBackdrop, kWidth, kHeight, AiRetouch::kBackdropFeather) == 1;
    }
};

// Every amount on, a sky and a skin finish chosen.
AdjustmentFields everyAmountOn() {
    AdjustmentFields f;
    for (const auto amount : kAiAmountsAboveZero) f.*amount = 0.6;
    for (const auto amount : kAiAmountsNonZero) f.*amount = 0.3;
    f.hairHue = 20;
    f.skyStyle = 2;
    f.skinTexture = 2;
    f.skinTextureAmount = 0.6;
    f.textureKeep = 0.4;
    f.bgColor = 0xFF2040C0;
    return f;
}

// The cleaning replaces what lies under a full background mask: had the balance come after
// it, it would show there.
TEST_F(RetouchStack, TheBalanceComesBeforeTheCleaning) {
    const cv::Mat both = retouched({.bgClean = 1, .bgBalance = 1});
    const cv::Mat cleanOnly = retouched({.bgClean = 1});
    const cv::Mat balanceOnly = retouched({.bgBalance = 1});
    const cv::Mat where = fullBackground();
    ASSERT_GT(cv::countNonZero(where), 0);
    EXPECT_EQ(cv::norm(both, cleanOnly, cv::NORM_INF, where), 0);
    EXPECT_GT(cv::norm(balanceOnly, photo, cv::NORM_INF, where), 0);
}

TEST_F(RetouchStack, WithEveryAmountOnTheBackgroundColourLiesOverTheBokeh) {
    const cv::Mat out = retouched(everyAmountOn());
    const cv::Mat where = fullBackground();
    const cv::Mat colour(out.size(), CV_8UC3, cv::Scalar(0xC0, 0x40, 0x20));
    EXPECT_EQ(cv::norm(out, colour, cv::NORM_INF, where), 0);
}

TEST_F(RetouchStack, EyeTeethAndCatchlightEditsRunOnOneCopyInOrder) {
    const AdjustmentFields f{.teethWhiten = 0.8, .eyeWhiten = 0.7, .redEye = 1, .catchlight = 1};
    cv::Mat expected = photo.clone();
    const std::vector<Face>& faces = analysis.faces();
    RetouchMore::removeRedEye(expected, faces, 1);
    RetouchMore::whitenEyes(expected, faces, 0.7);
    RetouchMore::whitenTeeth(expected, faces, 0.8);
    Makeup::apply(expected, faces, Adjustments(f));
    EXPECT_TRUE(sameBytes(retouched(f), expected));
}

TEST_F(RetouchStack, ShapingReadsTheSlimmedFace) {
    const AdjustmentFields f{.faceSlim = 0.8, .noseSlim = 1, .doubleChin = 0.5};
    const cv::Mat slimmed = AiRetouchInternals::slimFaces(photo, analysis.faces(), 0.8);
    EXPECT_TRUE(sameBytes(retouched(f), RetouchExtra::shapeFaces(slimmed, analysis.faces(), Adjustments(f))));
}

}  // namespace
