#include <gtest/gtest.h>

#include "app/services/settings/language.h"
#include "app/models/crop_ratio.h"
#include "app/models/frame_style.h"
#include "app/models/hsl_band.h"
#include "app/models/quality_issue.h"

namespace {

TEST(QualityIssueNames, ReadBackOnlyExactMemberNames) {
    const char* names[] = {"blurry", "shake", "eyesClosed", "overexposed", "underexposed"};
    for (std::size_t i = 0; i < kQualityIssues.size(); ++i) {
        EXPECT_EQ(name(kQualityIssues[i]), names[i]);
        EXPECT_EQ(qualityIssueNamed(names[i]), kQualityIssues[i]);
    }
    EXPECT_FALSE(qualityIssueNamed("Blurry").has_value());
    EXPECT_FALSE(qualityIssueNamed("noisy").has_value());
}

TEST(QualityIssueTexts, FollowTheInterfaceLanguage) {
    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(label(QualityIssue::shake), QStringLiteral("Shaky"));
    EXPECT_EQ(description(QualityIssue::eyesClosed), QStringLiteral("Someone blinked"));
    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(label(QualityIssue::overexposed), QStringLiteral("Quá sáng"));
    EXPECT_EQ(description(QualityIssue::eyesClosed), QStringLiteral("Có người chớp mắt"));
}

TEST(HslBands, HaveTheirCentreHuesAndTranslatedLabels) {
    const double hues[] = {0, 30, 60, 120, 180, 225, 270, 315};
    for (std::size_t i = 0; i < kHslBands.size(); ++i) EXPECT_EQ(centreHue(kHslBands[i]), hues[i]);
    EXPECT_EQ(hslBandNamed("magenta"), HslBand::magenta);
    EXPECT_FALSE(hslBandNamed("cyan").has_value());

    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(label(HslBand::red), QStringLiteral("Đỏ"));
    EXPECT_EQ(label(HslBand::aqua), QStringLiteral("Xanh ngọc"));
    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(label(HslBand::aqua), QStringLiteral("Aqua"));
}

TEST(CropRatios, HaveTheirRatiosAndLabels) {
    EXPECT_FALSE(ratio(CropRatio::original).has_value());
    EXPECT_EQ(ratio(CropRatio::r4x5), 1.25);
    EXPECT_EQ(ratio(CropRatio::r3x4), 1.3333333333333333);
    EXPECT_EQ(ratio(CropRatio::r16x9), 1.7777777777777777);
    EXPECT_EQ(label(CropRatio::r5x7), QStringLiteral("5:7"));

    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(label(CropRatio::original), QStringLiteral("Gốc"));
    EXPECT_EQ(label(CropRatio::r1x1), QStringLiteral("1:1"));
}

TEST(FrameStyles, ReadBackByNameWithTheirLabels) {
    const char* names[] = {"id3x4", "id4x6", "yearbook", "yearbookSquare"};
    for (std::size_t i = 0; i < kFrameStyles.size(); ++i) {
        EXPECT_EQ(name(kFrameStyles[i]), names[i]);
        EXPECT_EQ(frameStyleNamed(names[i]), kFrameStyles[i]);
    }
    EXPECT_FALSE(frameStyleNamed("ID3x4").has_value());
    EXPECT_FALSE(frameStyleNamed("").has_value());

    Language::instance().set(AppLanguage::en);
    EXPECT_EQ(label(FrameStyle::id3x4), QString::fromUtf8("ID photo 3×4"));
    EXPECT_EQ(label(FrameStyle::yearbookSquare), QStringLiteral("Yearbook square"));
    Language::instance().set(AppLanguage::vi);
    EXPECT_EQ(label(FrameStyle::id4x6), QString::fromUtf8("Ảnh thẻ 4×6"));
    EXPECT_EQ(label(FrameStyle::yearbook), QString::fromUtf8("Kỷ yếu"));
}

}  // namespace
