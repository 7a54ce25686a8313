#include "app/engine/lightroom_pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "app/engine/lightroom_preset.h"
#include "lightroom_reference.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;
using Curves = std::map<std::string, std::vector<std::pair<double, double>>>;

// The preset as read from an XMP packet of these settings and curves.
LightroomPreset presetOf(const Settings& settings, const Curves& curves = {}) {
    QString attributes, body;
    for (const auto& [name, value] : settings)
        attributes += QStringLiteral(" crs:%1=\"%2\"").arg(QString::fromStdString(name), QString::fromStdString(value));
    for (const auto& [name, points] : curves) {
        body += QStringLiteral("<crs:%1><rdf:Seq>").arg(QString::fromStdString(name));
        for (const auto& [x, y] : points) body += QStringLiteral("<rdf:li>%1, %2</rdf:li>").arg(x).arg(y);
        body += QStringLiteral("</rdf:Seq></crs:%1>").arg(QString::fromStdString(name));
    }
    const QString packet = QStringLiteral(R"(<x:xmpmeta><rdf:RDF><rdf:Description%1>%2</rdf:Description></rdf:RDF></x:xmpmeta>)")
                               .arg(attributes, body);
    return LightroomPreset::parse(packet.toUtf8(), QStringLiteral("test.xmp"));
}

lightroom_reference::Preset referenceOf(const Settings& settings, const Curves& curves = {}) {
    lightroom_reference::Preset preset;
    for (const auto& [name, value] : settings) {
        std::size_t used = 0;
        try {
            const double number = std::stod(value, &used);
            if (used == value.size()) {
                preset.numbers[name] = number;
                continue;
            }
        } catch (const std::exception&) {
        }
        preset.texts[name] = value;
    }
    preset.curves = curves;
    return preset;
}

Pipeline pipelineOf(const Settings& settings, const Curves& curves = {}) { return Pipeline(presetOf(settings, curves)); }

TEST(LightroomPipeline, WorkedNumbers) {
    EXPECT_DOUBLE_EQ(pipelineOf({{"Contrast2012", "50"}}).toneTable()[256], 0.203125);
    EXPECT_DOUBLE_EQ(pipelineOf({{"Contrast2012", "50"}}).toneTable()[512], 0.5);
    EXPECT_DOUBLE_EQ(pipelineOf({{"Contrast2012", "50"}}).toneTable()[768], 0.796875);

    const lightroom::Rgb asShot = pipelineOf({{"WhiteBalance", "As Shot"}, {"Temperature", "3000"}}).whiteBalance();
    for (const double gain : asShot) EXPECT_NEAR(gain, 1, 1e-9);
    const lightroom::Rgb cool = pipelineOf({{"Temperature", "3000"}}).whiteBalance();
    EXPECT_LT(cool[0], 1);
    EXPECT_GT(cool[2], 1);
    EXPECT_EQ(pipelineOf({{"Temperature", "1000"}}).whiteBalance(), pipelineOf({{"Temperature", "2000"}}).whiteBalance());
    // 181.8 - 0.9 * -500 is 631.8 mired: beyond the cap, like any colder setting.
    EXPECT_EQ(pipelineOf({{"IncrementalTemperature", "-500"}}).whiteBalance(),
              pipelineOf({{"IncrementalTemperature", "-2000"}}).whiteBalance());
    EXPECT_NE(pipelineOf({{"IncrementalTemperature", "-400"}}).whiteBalance(),
              pipelineOf({{"IncrementalTemperature", "-500"}}).whiteBalance());
    const lightroom::Rgb warm = pipelineOf({{"IncrementalTemperature", "+30"}}).whiteBalance();
    EXPECT_GT(warm[0], 1);
    EXPECT_LT(warm[2], 1);

    EXPECT_DOUBLE_EQ(pipelineOf({{"Exposure2012", "+1"}, {"Exposure", "3"}}).exposure(), 2);
    EXPECT_DOUBLE_EQ(pipelineOf({{"Exposure", "-1"}}).exposure(), 0.5);

    EXPECT_FALSE(pipelineOf({}, {{"ToneCurvePV2012", {{0, 0}, {128, 128.4}, {255, 255}}}}).master());
    EXPECT_TRUE(pipelineOf({}, {{"ToneCurvePV2012", {{0, 0}, {128, 140}, {255, 255}}}}).master());
    // Two points at one x: the first stands.
    const Pipeline twice = pipelineOf({}, {{"ToneCurvePV2012Red", {{0, 0}, {128, 160}, {128, 90}, {255, 255}}}});
    ASSERT_TRUE(twice.red());
    EXPECT_EQ(twice.red()->ys(), (std::vector<double>{0, 160 / 255.0, 1}));
}

TEST(LightroomPipeline, ColourGradingAndSplitToningNeverMix) {
    EXPECT_EQ(pipelineOf({{"SplitToningShadowSaturation", "40"}, {"SplitToningShadowHue", "200"}, {"ColorGradeBlending", "50"}})
                  .grading()
                  .size(),
              1u);
    EXPECT_TRUE(pipelineOf({{"SplitToningShadowSaturation", "40"}, {"ColorGradeMidtoneHue", "0"}}).grading().empty());
    const auto grades = pipelineOf({{"ColorGradeShadowSat", "20"}, {"ColorGradeGlobalLum", "10"}, {"ColorGradeMidtoneHue", "90"}}).grading();
    ASSERT_EQ(grades.size(), 2u);
    EXPECT_DOUBLE_EQ(grades[0].sat, 0.2);
    EXPECT_DOUBLE_EQ(grades[1].lum, 0.1);
    EXPECT_DOUBLE_EQ(grades[1].weight(0.3), 1);
}

// A colour whose hue in the working space is `hue`, found through the reference's steps.
lightroom::Rgb inputOfWorkingHue(double hue) {
    using namespace lightroom_reference;
    Rgb working = fromHsv(hue, 0.35, 0.7);
    for (double& x : working) x = toLinear(x);
    Rgb input = mul(proPhotoToSrgb, working);
    for (double& x : input) x = toGamma(x);
    return input;
}

TEST(LightroomPipeline, BandsShareAHueBetweenTheirCentres) {
    const lightroom::Rgb at350 = inputOfWorkingHue(350);
    const auto shifted = [&at350](const Settings& settings) { return pipelineOf(settings).apply(at350[0], at350[1], at350[2]); };
    // 5/6 of Red's 60 and 1/6 of Magenta's 300 both shift the hue by 15 degrees.
    const lightroom::Rgb byRed = shifted({{"HueAdjustmentRed", "60"}});
    const lightroom::Rgb byMagenta = shifted({{"HueAdjustmentMagenta", "300"}});
    const lightroom::Rgb unchanged = shifted({});
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(byRed[c], byMagenta[c], 1e-9);
    EXPECT_GT(std::abs(byRed[0] - unchanged[0]) + std::abs(byRed[2] - unchanged[2]), 0.01);

    const lightroom::Rgb at15 = inputOfWorkingHue(15);
    const auto at15With = [&at15](const Settings& settings) { return pipelineOf(settings).apply(at15[0], at15[1], at15[2]); };
    const lightroom::Rgb halfRed = at15With({{"SaturationAdjustmentRed", "-40"}});
    const lightroom::Rgb halfOrange = at15With({{"SaturationAdjustmentOrange", "-40"}});
    const lightroom::Rgb both = at15With({{"SaturationAdjustmentRed", "-20"}, {"SaturationAdjustmentOrange", "-20"}});
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(halfRed[c], halfOrange[c], 1e-9);
        EXPECT_NEAR(halfRed[c], both[c], 1e-9);
    }
}

TEST(LightroomPipeline, GrayscaleIsGreyUntilGradingTintsIt) {
    const Settings grey = {{"ConvertToGrayscale", "True"}, {"GrayMixerRed", "40"}, {"HueAdjustmentRed", "50"}, {"Saturation", "80"}};
    Settings tinted = grey;
    tinted.emplace_back("ColorGradeGlobalHue", "30");
    tinted.emplace_back("ColorGradeGlobalSat", "60");
    for (const lightroom::Rgb& colour : std::vector<lightroom::Rgb>{{0.8, 0.2, 0.1}, {0.1, 0.5, 0.9}, {0.5, 0.5, 0.5}}) {
        const lightroom::Rgb out = pipelineOf(grey).apply(colour[0], colour[1], colour[2]);
        EXPECT_NEAR(out[0], out[1], 1e-3);
        EXPECT_NEAR(out[1], out[2], 1e-3);
        const lightroom::Rgb warm = pipelineOf(tinted).apply(colour[0], colour[1], colour[2]);
        EXPECT_GT(warm[0] - warm[2], 0.02);
    }
}

TEST(LightroomPipeline, ToneTableNeverFalls) {
    const char* names[] = {"Contrast2012", "Highlights2012", "Shadows2012", "Whites2012", "Blacks2012",
                           "ParametricShadows", "ParametricDarks", "ParametricLights", "ParametricHighlights",
                           "ParametricShadowSplit", "ParametricMidtoneSplit", "ParametricHighlightSplit"};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> amount(-150, 150);
    for (int trial = 0; trial < 300; ++trial) {
        Settings settings;
        for (const char* name : names)
            if (random() % 2) settings.emplace_back(name, std::to_string(amount(random)));
        const std::vector<double> table = pipelineOf(settings).toneTable();
        ASSERT_EQ(table.size(), 1025u);
        EXPECT_TRUE(std::is_sorted(table.begin(), table.end())) << trial;
        EXPECT_GE(table.front(), 0);
        EXPECT_LE(table.back(), 1);
    }
}

TEST(LightroomPipeline, AnEmptyPresetBakesToTheIdentity) {
    const Lut3d table = presetOf({}).bake();
    ASSERT_EQ(table.size(), 33);
    for (int b = 0, i = 0; b < 33; ++b)
        for (int g = 0; g < 33; ++g)
            for (int r = 0; r < 33; ++r, i += 3) {
                EXPECT_NEAR(table.data()[i], 65535.0 * r / 32, 1);
                EXPECT_NEAR(table.data()[i + 1], 65535.0 * g / 32, 1);
                EXPECT_NEAR(table.data()[i + 2], 65535.0 * b / 32, 1);
            }
}

// One preset per stage; the baked entries at chosen grid colours against the formulas.
TEST(LightroomPipeline, BakedEntriesFollowTheFormulas) {
    const struct {
        const char* stage;
        Settings settings;
        Curves curves;
    } cases[] = {
        {"white balance", {{"Temperature", "3800"}, {"Tint", "+20"}}, {}},
        {"incremental white balance", {{"IncrementalTemperature", "25"}, {"IncrementalTint", "-10"}}, {}},
        {"exposure and dehaze", {{"Exposure2012", "+0.7"}, {"Dehaze", "30"}}, {}},
        {"calibration", {{"RedHue", "30"}, {"GreenHue", "-20"}, {"BlueSaturation", "-40"}, {"RedSaturation", "25"}}, {}},
        {"basic tone", {{"Contrast2012", "-30"}, {"Highlights2012", "-60"}, {"Shadows2012", "45"}, {"Whites2012", "20"},
                        {"Blacks2012", "-25"}, {"ParametricDarks", "30"}, {"ParametricLights", "-20"},
                        {"ParametricShadowSplit", "30"}}, {}},
        {"tone curves", {}, {{"ToneCurvePV2012", {{0, 10}, {70, 60}, {180, 200}, {255, 245}}},
                             {"ToneCurvePV2012Blue", {{0, 0}, {128, 150}, {255, 255}}}}},
        {"colour mixer", {{"HueAdjustmentRed", "40"}, {"HueAdjustmentBlue", "-30"}, {"SaturationAdjustmentOrange", "-35"},
                          {"SaturationAdjustmentAqua", "50"}, {"LuminanceAdjustmentYellow", "30"}, {"Saturation", "15"},
                          {"Vibrance", "40"}}, {}},
        {"negative vibrance", {{"Vibrance", "-50"}, {"LuminanceAdjustmentGreen", "-40"}}, {}},
        {"black and white", {{"ConvertToGrayscale", "True"}, {"GrayMixerRed", "40"}, {"GrayMixerBlue", "-30"}}, {}},
        {"colour grading", {{"ColorGradeShadowHue", "220"}, {"ColorGradeShadowSat", "30"}, {"ColorGradeMidtoneHue", "40"},
                            {"ColorGradeMidtoneSat", "15"}, {"ColorGradeHighlightLum", "10"}, {"ColorGradeGlobalHue", "370"},
                            {"ColorGradeGlobalSat", "5"}, {"ColorGradeBlending", "70"}, {"ColorGradeBalance", "-20"}}, {}},
        {"split toning", {{"SplitToningShadowHue", "200"}, {"SplitToningShadowSaturation", "40"},
                          {"SplitToningHighlightHue", "50"}, {"SplitToningHighlightSaturation", "25"},
                          {"SplitToningBalance", "30"}}, {}},
    };
    // Greys, primaries, secondaries, skin and the extremes, as grid indices.
    const std::array<int, 3> colours[] = {{0, 0, 0},   {8, 8, 8},    {16, 16, 16}, {24, 24, 24}, {32, 32, 32},
                                          {32, 0, 0},  {0, 32, 0},   {0, 0, 32},   {32, 32, 0},  {0, 32, 32},
                                          {32, 0, 32}, {28, 20, 16}, {24, 16, 12}, {30, 24, 21}, {32, 31, 1},
                                          {1, 0, 31}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        const Lut3d table = presetOf(c.settings, c.curves).bake();
        const lightroom_reference::Preset reference = referenceOf(c.settings, c.curves);
        for (const auto& [r, g, b] : colours) {
            const lightroom_reference::Rgb expected = lightroom_reference::apply(reference, r / 32.0, g / 32.0, b / 32.0);
            const int index = 3 * (r + 33 * g + 33 * 33 * b);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(table.data()[index + channel], 65535 * expected[channel], 1)
                    << r << "," << g << "," << b << " channel " << channel;
        }
    }
}

}  // namespace
