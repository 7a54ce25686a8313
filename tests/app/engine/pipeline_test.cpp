#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/ai/smart_color.h"
#include "app/engine/editor_engine.h"
#include "app/engine/liquify_field.h"
#include "app/engine/lut3d.h"
#include "app/l10n/tr.h"
#include "app/models/adjustments.h"
#include "image_checks.h"
#include "test_environment.h"

namespace {

using enginetest::randomImage;
using enginetest::sameBytes;
using testing::ElementsAre;

struct Render {
    cv::Mat image;
    std::vector<std::string> stages;
};

Render render(const cv::Mat& image, const Adjustments& adjustments) {
    Render result;
    result.image =
        EditorEngine::apply(image.clone(), adjustments, nullptr, nullptr,
                            [&](std::string_view stage) { result.stages.emplace_back(stage); });
    return result;
}

class Pipeline : public testing::Test {
protected:
    void SetUp() override { l10n::setVietnamese(false); }

    std::filesystem::path folder = testsupport::makeTempDir("render");

    // A look file whose every entry is `entry`.
    std::string flatLook(std::uint16_t entry) const {
        const auto path = folder / ("flat" + std::to_string(entry) + ".ovlut");
        const auto bytes = Lut3d(2, std::vector<std::uint16_t>(24, entry)).encode();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
};

TEST_F(Pipeline, DefaultEditReportsItsThreeStagesAndChangesNothing) {
    const cv::Mat image = randomImage(20, 30);
    std::vector<std::string> stages;
    const cv::Mat out =
        EditorEngine::apply(image, Adjustments(), nullptr, nullptr,
                            [&](std::string_view stage) { stages.emplace_back(stage); });
    EXPECT_THAT(stages, ElementsAre("geometry", "tone and colour", "finish"));
    EXPECT_EQ(out.data, image.data);
}

TEST_F(Pipeline, LiquifyWarpsTheDecodedPhotoFirstUnlessItsFieldIsEmpty) {
    const cv::Mat image = randomImage(40, 60);
    const Adjustments turned({.exposure = 0.5, .rotation = 90});
    LiquifyField field = LiquifyField::forAspect(1.5);
    const auto render = [&](const LiquifyField* liquify, std::vector<std::string>* stages) {
        return EditorEngine::apply(image.clone(), turned, nullptr, liquify,
                                   [&](std::string_view stage) { stages->emplace_back(stage); });
    };
    std::vector<std::string> plain, empty, liquified;
    const cv::Mat without = render(nullptr, &plain);
    EXPECT_TRUE(sameBytes(render(&field, &empty), without));
    EXPECT_EQ(empty, plain);

    field.dab(LiquifyTool::bloat, 0.5, 0.5, 0.5, 0, 0, 1, 0.2, 10);
    const cv::Mat warped = render(&field, &liquified);
    EXPECT_THAT(liquified, ElementsAre("liquify", "geometry", "tone and colour", "finish"));
    EXPECT_FALSE(sameBytes(warped, without));
    // The field is laid over the photo as decoded, before the quarter turn.
    EXPECT_TRUE(sameBytes(warped, EditorEngine::apply(field.apply(image), turned)));
}

TEST_F(Pipeline, ExposureOnlyRunsTheToneStage) {
    const cv::Mat image = randomImage(20, 30);
    const Render r = render(image, Adjustments({.exposure = 1}));
    EXPECT_THAT(r.stages, ElementsAre("geometry", "tone and colour", "finish"));
    cv::Mat doubled;
    image.convertTo(doubled, CV_8U, 2);  // min(2v, 255)
    EXPECT_TRUE(sameBytes(r.image, doubled));
}

TEST_F(Pipeline, LookRunsOnlyWhenItsTableLoads) {
    const cv::Mat image = randomImage(20, 30);
    const std::string look = flatLook(257 * 40);
    const Render withLook = render(image, Adjustments({.lut = look, .lutAmount = 1}));
    EXPECT_THAT(withLook.stages, ElementsAre("geometry", "look", "tone and colour", "finish"));
    EXPECT_TRUE(sameBytes(withLook.image, cv::Mat(20, 30, CV_8UC3, cv::Scalar::all(40))));

    const Render noAmount = render(image, Adjustments({.lut = look, .lutAmount = 0}));
    EXPECT_THAT(noAmount.stages, ElementsAre("geometry", "tone and colour", "finish"));
    const Render missing =
        render(image, Adjustments({.lut = (folder / "gone.ovlut").string(), .lutAmount = 1}));
    EXPECT_THAT(missing.stages, ElementsAre("geometry", "tone and colour", "finish"));
    EXPECT_TRUE(sameBytes(missing.image, image));
}

TEST_F(Pipeline, DamagedLookFileFailsTheRenderWithItsMessage) {
    const auto damaged = folder / "damaged.cube";
    std::ofstream(damaged) << "LUT_3D_SIZE 2\n0 0 0\n";
    std::vector<std::string> stages;
    try {
        EditorEngine::apply(randomImage(10, 10),
                            Adjustments({.lut = damaged.string(), .lutAmount = 0.5}), nullptr,
                            nullptr, [&](std::string_view stage) { stages.emplace_back(stage); });
        FAIL() << "rendered";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The .cube file is incomplete");
    }
    // The trace shows the last stage that finished.
    EXPECT_THAT(stages, ElementsAre("geometry"));
}

TEST_F(Pipeline, LookComesBeforeTheToneTable) {
    // The look makes every pixel 64; exposure 1 then doubles it.
    const Render r = render(
        randomImage(8, 8), Adjustments({.exposure = 1, .lut = flatLook(257 * 64), .lutAmount = 1}));
    EXPECT_TRUE(sameBytes(r.image, cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(128))));
}

TEST_F(Pipeline, LookOnRowsWithGapsBetweenThem) {
    const cv::Mat wide = randomImage(30, 50);
    const cv::Mat view = wide(cv::Rect(5, 5, 20, 20));
    ASSERT_FALSE(view.isContinuous());
    const Adjustments edit({.lut = flatLook(257 * 9), .lutAmount = 1});
    EXPECT_TRUE(
        sameBytes(EditorEngine::apply(view, edit), cv::Mat(20, 20, CV_8UC3, cv::Scalar::all(9))));
}

TEST_F(Pipeline, ColourMatchNeedsSixStatisticsAndClampsItsStrength) {
    const cv::Mat image = randomImage(20, 30);
    const std::vector<double> target{60, 10, 5, 4, 20, 6};
    const Render full = render(image, Adjustments({.matchStats = target, .matchStrength = 1}));
    EXPECT_THAT(full.stages, ElementsAre("geometry", "tone and colour", "colour style", "finish"));
    cv::Mat direct = image.clone();
    SmartColor::match(direct, target, 1);
    EXPECT_TRUE(sameBytes(full.image, direct));
    EXPECT_TRUE(sameBytes(
        render(image, Adjustments({.matchStats = target, .matchStrength = 3})).image, full.image));

    const Render fiveValues =
        render(image, Adjustments({.matchStats = {60, 10, 5, 4, 20}, .matchStrength = 1}));
    EXPECT_THAT(fiveValues.stages, ElementsAre("geometry", "tone and colour", "finish"));
    EXPECT_TRUE(sameBytes(fiveValues.image, image));
}

TEST_F(Pipeline, FinishAmountsAreClampedAndGrainNeedsAPositiveAmount) {
    const cv::Mat image = randomImage(40, 50);
    EXPECT_TRUE(sameBytes(render(image, Adjustments({.clarity = -2})).image,
                          render(image, Adjustments({.clarity = -1})).image));
    EXPECT_TRUE(sameBytes(render(image, Adjustments({.vignette = 7})).image,
                          render(image, Adjustments({.vignette = 1})).image));
    EXPECT_TRUE(sameBytes(render(image, Adjustments({.grain = -0.5})).image, image));
}

TEST_F(Pipeline, FinishActsOnTheCroppedImage) {
    const Render r = render(cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(200)),
                            Adjustments({.crop = CropRatio::r1x1, .vignette = 1}));
    ASSERT_EQ(r.image.size(), cv::Size(300, 300));
    EXPECT_LT(r.image.at<cv::Vec3b>(0, 0)[0], 100);
    EXPECT_EQ(r.image.at<cv::Vec3b>(150, 150)[0], 200);
}

TEST_F(Pipeline, PortraitEditsWithoutAnAnalysisRenderAsWithout) {
    const cv::Mat image = randomImage(20, 30);
    EXPECT_TRUE(sameBytes(
        render(image, Adjustments({.exposure = 0.5, .skinSmooth = 0.8, .bgBlur = 1})).image,
        render(image, Adjustments({.exposure = 0.5})).image));
}

TEST_F(Pipeline, ColourStageInBandsEqualsItsPartsRenderedAlone) {
    // 300 rows go through in bands of 256 and 44; every step is per pixel.
    HslMap hsl;
    hsl[HslBand::orange] = HslAdjust(12, -0.3, 0.4);
    hsl[HslBand::blue] = HslAdjust(-8, 0.5, -0.6);
    const Adjustments edit({.saturation = 0.2, .vibrance = 0.4, .hsl = hsl});
    const cv::Mat image = randomImage(300, 40);
    const cv::Mat whole = render(image, edit).image;
    EXPECT_TRUE(sameBytes(whole.rowRange(0, 256), render(image.rowRange(0, 256), edit).image));
    EXPECT_TRUE(sameBytes(whole.rowRange(256, 300), render(image.rowRange(256, 300), edit).image));
    EXPECT_FALSE(sameBytes(whole, image));
}

}  // namespace
