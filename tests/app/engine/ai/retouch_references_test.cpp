// The retouch of the drawn portrait against pictures it made before its steps were rearranged
// for speed, each channel within one level: the "Female" recipe and every amount on, and the
// stages whose filters were later cut into bands, strips and planes one by one at the size of
// a large preview, where their wide blurs take the paths a small picture never does.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <utility>

#include "app/engine/ai/ai_retouch.h"
#include "app/models/adjustments.h"
#include "app/ui/panels/portrait_retouch.h"
#include "portrait_fixture.h"

namespace {

struct Reference {
    const char* name;
    Adjustments recipe;
};

void PrintTo(const Reference& reference, std::ostream* out) { *out << reference.name; }

class RetouchReference : public ::testing::TestWithParam<Reference> {};

TEST_P(RetouchReference, StaysWithinOneLevel) {
    const cv::Mat expected = cv::imread(std::string(ORVELA_RETOUCH_REFERENCES "/") + GetParam().name + ".png");
    ASSERT_FALSE(expected.empty());
    const cv::Mat retouched =
        AiRetouch::apply(portrait::picture(expected.cols, expected.rows), GetParam().recipe, portrait::analysis());
    ASSERT_EQ(retouched.size(), expected.size());
    ASSERT_EQ(retouched.type(), expected.type());
    EXPECT_LE(cv::norm(retouched, expected, cv::NORM_INF), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, RetouchReference,
    ::testing::Values(Reference{"portrait_female", apply(Subject::female, Adjustments())},
                      Reference{"portrait_every_amount", portrait::everyAmount()}),
    [](const ::testing::TestParamInfo<Reference>& info) { return std::string(info.param.name); });

// A stage's reference is the change it made to the drawn portrait, plus 128 in each channel:
// only what the stage touched weighs in the file. The stages that change the whole background
// are held at half the size, which takes the same paths.
class RetouchStageReference : public ::testing::TestWithParam<Reference> {};

TEST_P(RetouchStageReference, StaysWithinOneLevel) {
    const cv::Mat change =
        cv::imread(std::string(ORVELA_RETOUCH_REFERENCES "/stages/") + GetParam().name + ".png");
    ASSERT_FALSE(change.empty());
    const cv::Mat picture = portrait::picture(change.cols, change.rows);
    cv::Mat before, made, retouched;
    picture.convertTo(before, CV_16S);
    change.convertTo(made, CV_16S);
    const cv::Mat expected = before + made - cv::Scalar::all(128);
    AiRetouch::apply(picture.clone(), GetParam().recipe, portrait::analysis()).convertTo(retouched, CV_16S);
    EXPECT_LE(cv::norm(retouched, expected, cv::NORM_INF), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, RetouchStageReference,
    ::testing::Values(Reference{"skin_smooth", Adjustments({.skinSmooth = 0.5})},
                      Reference{"even_tone", Adjustments({.evenTone = 0.5})},
                      Reference{"shine", Adjustments({.shine = 0.5})},
                      Reference{"face_regions", Adjustments({.eyeBags = 0.4,
                                                             .foreheadWrinkle = 0.2,
                                                             .eyeWrinkle = 0.2,
                                                             .nasolabial = 0.2})},
                      Reference{"cloth_wrinkle", Adjustments({.clothWrinkle = 0.5})},
                      Reference{"eye_brighten", Adjustments({.eyeBrighten = 0.5})},
                      Reference{"background_clean", Adjustments({.bgClean = 0.5})},
                      Reference{"bokeh", Adjustments({.bgBokeh = 0.5})}),
    [](const ::testing::TestParamInfo<Reference>& info) { return std::string(info.param.name); });

}  // namespace
