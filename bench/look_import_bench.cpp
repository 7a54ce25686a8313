// Baking a Lightroom preset with every stage set against sampling the colour-space round trip
// alone (linear light, to the working space and back), in the same run: the bake is bounded
// at 2.5 times the round trip, printed at the end and not asserted. A pass-through table and
// the whole import of one preset file are printed beside them.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <filesystem>

#include "app/engine/lightroom_preset.h"
#include "app/engine/lut3d.h"
#include "app/services/looks/preset_store.h"
#include "bench_ratios.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/engine/lightroom_reference.h"
#include "tests/app/support/file_helpers.h"

namespace {

const char* const kEveryStage = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description
  crs:Temperature="4300" crs:Tint="+8" crs:Exposure2012="+0.35" crs:Dehaze="12"
  crs:RedHue="+10" crs:GreenSaturation="-12" crs:BlueHue="-6"
  crs:Contrast2012="+25" crs:Highlights2012="-40" crs:Shadows2012="+30" crs:Whites2012="+8" crs:Blacks2012="-10"
  crs:ParametricShadows="5" crs:ParametricDarks="-8" crs:ParametricLights="10" crs:ParametricHighlights="-5"
  crs:HueAdjustmentRed="5" crs:HueAdjustmentOrange="-6" crs:SaturationAdjustmentBlue="-25"
  crs:SaturationAdjustmentAqua="+15" crs:LuminanceAdjustmentOrange="+10" crs:LuminanceAdjustmentGreen="-15"
  crs:Saturation="-8" crs:Vibrance="+20"
  crs:ColorGradeShadowHue="215" crs:ColorGradeShadowSat="25" crs:ColorGradeMidtoneHue="40" crs:ColorGradeMidtoneSat="10"
  crs:ColorGradeHighlightHue="50" crs:ColorGradeHighlightSat="20" crs:ColorGradeGlobalLum="-5"
  crs:ColorGradeBlending="60" crs:ColorGradeBalance="+10" crs:Name="Every stage">
  <crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 12</rdf:li><rdf:li>64, 58</rdf:li><rdf:li>190, 200</rdf:li><rdf:li>255, 245</rdf:li></rdf:Seq></crs:ToneCurvePV2012>
  <crs:ToneCurvePV2012Red><rdf:Seq><rdf:li>0, 0</rdf:li><rdf:li>128, 136</rdf:li><rdf:li>255, 255</rdf:li></rdf:Seq></crs:ToneCurvePV2012Red>
  <crs:ToneCurvePV2012Green><rdf:Seq><rdf:li>0, 0</rdf:li><rdf:li>128, 124</rdf:li><rdf:li>255, 255</rdf:li></rdf:Seq></crs:ToneCurvePV2012Green>
  <crs:ToneCurvePV2012Blue><rdf:Seq><rdf:li>0, 10</rdf:li><rdf:li>128, 132</rdf:li><rdf:li>255, 250</rdf:li></rdf:Seq></crs:ToneCurvePV2012Blue>
</rdf:Description></rdf:RDF></x:xmpmeta>)";

void BakeEveryStage(benchmark::State& state) {
    const LightroomPreset preset = LightroomPreset::parse(QByteArrayView(kEveryStage), QStringLiteral("every.xmp"));
    for (auto _ : state) benchmark::DoNotOptimize(preset.bake());
}

// The steps every bake takes whatever the preset holds: into linear light and the working
// space, encoded, and back to sRGB.
void RoundTripOnly(benchmark::State& state) {
    using namespace lightroom_reference;
    const auto roundTrip = [](double r, double g, double b) {
        Rgb v = mul(srgbToProPhoto, {toLinear(r), toLinear(g), toLinear(b)});
        for (double& x : v) x = toLinear(toGamma(x));
        v = mul(proPhotoToSrgb, v);
        return std::array<double, 3>{toGamma(v[0]), toGamma(v[1]), toGamma(v[2])};
    };
    for (auto _ : state) benchmark::DoNotOptimize(Lut3d::generate(roundTrip));
}

void PassThrough(benchmark::State& state) {
    const auto same = [](double r, double g, double b) { return std::array<double, 3>{r, g, b}; };
    for (auto _ : state) benchmark::DoNotOptimize(Lut3d::generate(same));
}

// Reading, baking and writing the look file of one preset, off the calling thread.
void ImportOneFile(benchmark::State& state) {
    const std::filesystem::path file = testsupport::makeTempDir("bench") / "every.xmp";
    testsupport::writeBytes(file, kEveryStage);
    PresetStore store;  // not loaded: the looks stay in memory
    const QStringList paths = {QString::fromStdString(file.string())};
    for (auto _ : state) benchmark::DoNotOptimize(testsupport::waitForTask(store.importLightroom(paths)));
}

}  // namespace

BENCHMARK(BakeEveryStage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RoundTripOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ImportOneFile)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    testsupport::isolateEnvironment();
    QCoreApplication app(argc, argv);
    return benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        benchratios::printRatio(recorder, "bake with every stage / colour-space round trip",
                                "BakeEveryStage/real_time", "RoundTripOnly/real_time", "at most 2.5x");
    });
}
