// Where the retouch sits in the render pipeline and how its stages stack: before the
// geometry, on the picked faces, smoothing the phase-A picture, the background colour last.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../image_checks.h"
#include "app/engine/ai/ai_retouch.h"
#include "app/engine/editor_engine.h"
#include "app/models/adjustments.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;
using testing::ElementsAre;

constexpr int kWidth = 480, kHeight = 360;

class RetouchOrder : public testing::Test {
protected:
    // Shared by the cases as the untouched source. Copying a cv::Mat shares its pixels, so the
    // cases hand a clone to whatever might write in place, and later comparisons with the photo
    // still hold.
    const cv::Mat photo = portrait::picture(kWidth, kHeight);
    const PhotoAnalysis analysis = portrait::analysis();

    // Runs the retouch alone, with no engine around it, so a case can set its result against a
    // full render or against stages chained by hand.
    cv::Mat retouched(const AdjustmentFields& f) const {
        return AiRetouch::apply(photo.clone(), Adjustments(f), analysis);
    }
};

TEST_F(RetouchOrder, ThePipelineRetouchesFirstAndReportsIt) {
    std::vector<std::string> stages;
    // Only one portrait amount is set, yet the three later stages are expected in the list too:
    // ElementsAre checks the order and the count, so an extra or repeated report fails as well.
    EditorEngine::apply(photo.clone(), Adjustments({.eyeBrighten = 1}), &analysis, nullptr,
                        [&](std::string_view stage) { stages.emplace_back(stage); });
    EXPECT_THAT(stages, ElementsAre("ai retouch", "geometry", "tone and colour", "finish"));
}

// Two separate reasons to skip: a portrait edit with no analysis, and an analysis with only an
// exposure edit. Both runs append to one list, so a single count of zero covers them.
TEST_F(RetouchOrder, WithoutAnalysisOrPortraitEditsThereIsNoRetouch) {
    std::vector<std::string> stages;
    const auto report = [&](std::string_view stage) { stages.emplace_back(stage); };
    EditorEngine::apply(photo.clone(), Adjustments({.eyeBrighten = 1}), nullptr, nullptr, report);
    EditorEngine::apply(photo.clone(), Adjustments({.exposure = 0.2}), &analysis, nullptr, report);
    EXPECT_EQ(std::count(stages.begin(), stages.end(), "ai retouch"), 0);
}

// A quarter turn and a square crop: the brightened eyes land where the photo's eyes went.
TEST_F(RetouchOrder, TheBrightenedEyeLandsWhereTheDecodedPhotosEyeWent) {
    const Adjustments turned({.crop = CropRatio::r1x1, .rotation = 1, .eyeBrighten = 1});
    const cv::Mat rendered = EditorEngine::apply(photo.clone(), turned, &analysis);
    // Retouches the photo while it is still upright and uncropped, then applies only the turn and
    // crop. A render that turned first would look for the eyes at places the face's coordinates no
    // longer match.
    const cv::Mat expected = EditorEngine::apply(retouched({.eyeBrighten = 1}), turned.geometryOnly());
    EXPECT_TRUE(sameBytes(rendered, expected));
    // Guards the check above: if the brightening changed nothing, the two pictures would agree
    // whatever the order.
    EXPECT_FALSE(sameBytes(rendered, EditorEngine::apply(photo.clone(), turned.geometryOnly())));
}

TEST_F(RetouchOrder, ThePickedFacesAloneAreRetouched) {
    const Face other(0.05, 0.05, 0.1, 0.15, {{{0.08, 0.1}, {0.12, 0.1}, {0.1, 0.13}, {0.08, 0.16}, {0.12, 0.16}}});
    const PhotoAnalysis two({portrait::face(), other}, portrait::maps());
    // The picking point (0.5, 0.42) lies outside the second face's box, which spans 0.05 to 0.15
    // across and 0.05 to 0.2 down.
    const Adjustments picked({.faces = {0.5, 0.42}, .eyeBrighten = 1});
    EXPECT_TRUE(sameBytes(EditorEngine::apply(photo.clone(), picked, &two),
                          EditorEngine::apply(photo.clone(), picked, &analysis)));
}

TEST_F(RetouchOrder, SmoothingTakesTheSpotFreePicture) {
    const cv::Mat spotFree = AiRetouchInternals::removeBlemishes(photo, analysis, 0.8);
    // The cleaned picture is the input here, so smoothing has no way back to the spots. Had the
    // combined run smoothed the original photo, they would return through its blend.
    const cv::Mat expected = AiRetouch::apply(spotFree, Adjustments({.skinSmooth = 0.7}), analysis);
    EXPECT_TRUE(sameBytes(retouched({.skinSmooth = 0.7, .blemish = 0.8}), expected));
}

// The wrinkle stage smooths the phase-A picture, not the C that skin smoothing left: its blend
// of that picture lies over the skin smoothing's blend.
TEST_F(RetouchOrder, EachSmoothingStageSmoothsThePhaseAPicture) {
    const cv::Mat out = retouched({.skinSmooth = 1, .foreheadWrinkle = 1});
    cv::Mat c;
    // The blends add up in float and are rounded to bytes once, at the end; rounding between them
    // could shift a level and break the byte comparison.
    photo.convertTo(c, CV_32F);
    const cv::Mat skin = analysis.mask(AiRetouch::kSkin, kWidth, kHeight);
    c = AiRetouchInternals::blend(c, AiRetouchInternals::smoothSurface(photo, 1, 0.5), skin, 0.9);
    const cv::Mat regions =
        AiRetouchInternals::faceRegions(analysis.faces(), Adjustments({.foreheadWrinkle = 1}), kWidth, kHeight).value();
    const cv::Mat faceSkin = analysis.mask(std::vector<ai::Segment>{ai::Segment::faceSkin}, kWidth, kHeight);
    // Reads the photo again, not c. The product of the two masks limits the blend to face skin
    // inside the regions: weights of 0.5 and 0.4 give 0.2.
    c = AiRetouchInternals::blend(c, AiRetouchInternals::smoothSurface(photo, 1, 0.2), regions.mul(faceSkin), 1);
    cv::Mat expected;
    c.convertTo(expected, CV_8U);
    EXPECT_TRUE(sameBytes(out, expected));
}

TEST_F(RetouchOrder, TheBackgroundColourIsExactWhereTheMaskIsFullWhateverRanBefore) {
    const cv::Mat out = retouched(
        {.skinSmooth = 1, .bgBlur = 0.5, .bgLight = 0.4, .bgSaturation = -0.5, .bgColor = 0xFF2040C0, .bgClean = 1});
    // Pixels with a partial mask keep some of the picture beneath, so only those at full weight
    // can be held to the exact colour.
    const cv::Mat full = analysis.mask(std::vector<ai::Segment>{ai::Segment::background}, kWidth, kHeight, 0.006) >= 1;
    ASSERT_GT(cv::countNonZero(full), 0);
    cv::Mat wrong;
    // 0xFF2040C0 is red 32, green 64, blue 192, listed here in BGR order. Equal bounds mark exact
    // matches, which the next line inverts to count the misses.
    cv::inRange(out, cv::Scalar(192, 64, 32), cv::Scalar(192, 64, 32), wrong);
    EXPECT_EQ(cv::countNonZero(full & ~wrong), 0);
}

TEST_F(RetouchOrder, WithoutFacesOnlyTheMaskBoundStagesRun) {
    // The maps stay while the face list is empty, so stages that need only a mask still have their
    // input.
    const PhotoAnalysis faceless({}, portrait::maps());
    const AdjustmentFields faceBound = {.eyeBrighten = 1,
                                        .faceSlim = 1,
                                        .eyeBags = 1,
                                        .foreheadWrinkle = 1,
                                        .teethWhiten = 1,
                                        .eyeWhiten = 1,
                                        .eyeEnlarge = 1,
                                        .redEye = 1,
                                        .neckLines = 1,
                                        .lipLines = 1};
    EXPECT_TRUE(sameBytes(AiRetouch::apply(photo.clone(), Adjustments(faceBound), faceless), photo));
    AdjustmentFields withSkin = faceBound;
    withSkin.skinSmooth = 1;
    // Adding the face-bound amounts to a run that does change the picture must make no difference
    // either.
    EXPECT_TRUE(sameBytes(AiRetouch::apply(photo.clone(), Adjustments(withSkin), faceless),
                          AiRetouch::apply(photo.clone(), Adjustments({.skinSmooth = 1}), faceless)));
    // Shows that smoothing does act without faces; otherwise the comparison above could pass on
    // two untouched photos.
    EXPECT_FALSE(sameBytes(AiRetouch::apply(photo.clone(), Adjustments({.skinSmooth = 1}), faceless), photo));
}

}  // namespace
