// The portrait retouch on the drawn portrait at 6000 x 4000, on every core: each stage's cost
// per megapixel (its amount alone minus all amounts at 0), the preview and the export with the
// "Female" subject's recipe beside the same without retouch, and the retouch's cost per
// megapixel at two sizes. Ratios are printed at the end; the bounds named there are met in a
// full run, not asserted. On a shared machine run it with --benchmark_repetitions=5.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/models/adjustments.h"
#include "bench_ratios.h"
#include "tests/app/engine/ai/portrait_fixture.h"

namespace {

namespace fs = std::filesystem;
using benchratios::printRatio;
using benchratios::Recorder;
using benchratios::timed;

const cv::Size kPhoto(6000, 4000);
constexpr int kPreviewSide = 2048;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path made = fs::temp_directory_path() / "orvela_retouch_bench";
        fs::create_directories(made);
        return made;
    }();
    return path;
}

const cv::Mat& picture() {
    static const cv::Mat drawn = portrait::picture(kPhoto.width, kPhoto.height);
    return drawn;
}

// The drawn portrait as a camera's JPEG.
const std::string& photo() {
    static const std::string path = [] {
        const std::string file = (folder() / "PORTRAIT.JPG").string();
        cv::imwrite(file, picture(), {cv::IMWRITE_JPEG_QUALITY, 95});
        return file;
    }();
    return path;
}

const WorkerTools& tools() {
    static const WorkerTools withAnalysis{
        .ai = [](const std::string&,
                 const cv::Mat&) { return std::make_shared<const PhotoAnalysis>(portrait::analysis()); },
        .looks = nullptr};
    return withAnalysis;
}

// The portrait panel's "Female" subject: every one of its fields is a stage here.
const Adjustments kFemale({.skinSmooth = 0.5,
                           .eyeBrighten = 0.3,
                           .faceSlim = 0.25,
                           .textureKeep = 0.45,
                           .blemish = 0.5,
                           .shine = 0.3,
                           .evenTone = 0.25,
                           .eyeBags = 0.4,
                           .foreheadWrinkle = 0.2,
                           .eyeWrinkle = 0.2,
                           .nasolabial = 0.2});

struct Stage {
    const char* name;
    AdjustmentFields fields;
};

const std::vector<Stage>& stages() {
    static const std::vector<Stage> all = {
        {"all at 0", {}},
        {"faceSlim", {.faceSlim = 0.5}},
        {"eyeEnlarge", {.eyeEnlarge = 0.5}},
        {"blemish", {.blemish = 0.5}},
        {"clothBlemish", {.clothBlemish = 0.5}},
        {"redEye", {.redEye = 0.5}},
        {"eyeWhiten", {.eyeWhiten = 0.5}},
        {"teethWhiten", {.teethWhiten = 0.5}},
        {"skinSmooth", {.skinSmooth = 0.5}},
        {"evenTone", {.evenTone = 0.5}},
        {"shine", {.shine = 0.5}},
        {"face regions", {.eyeBags = 0.4, .foreheadWrinkle = 0.2, .eyeWrinkle = 0.2, .nasolabial = 0.2}},
        {"clothWrinkle", {.clothWrinkle = 0.5}},
        {"neck and lip lines", {.neckLines = 0.5, .lipLines = 0.5}},
        {"bgClean", {.bgClean = 0.5}},
        {"clothSmooth", {.clothSmooth = 0.5}},
        {"eyeBrighten", {.eyeBrighten = 0.5}},
        {"bgBlur", {.bgBlur = 0.5}},
        {"bgLight", {.bgLight = 0.3}},
        {"bgSaturation", {.bgSaturation = -0.5}},
        {"bgColor", {.bgColor = 0xFF204080}},
    };
    return all;
}

void retouchOf(benchmark::State& state, const cv::Mat& image, const Adjustments& recipe) {
    const PhotoAnalysis analysis = portrait::analysis();
    for (auto _ : state) {
        state.PauseTiming();
        cv::Mat copy = image.clone();
        state.ResumeTiming();
        benchmark::DoNotOptimize(AiRetouch::apply(std::move(copy), recipe, analysis).data);
    }
}

void RetouchStage(benchmark::State& state) {
    retouchOf(state, picture(), Adjustments(stages()[std::size_t(state.range(0))].fields));
}

// The photo's size at a long side of `side` pixels.
cv::Size sizeAt(int side) { return {side, int(std::lround(kPhoto.height * double(side) / kPhoto.width))}; }

// The "Female" retouch at a long side of `side` pixels.
void FemaleRetouch(benchmark::State& state) {
    cv::Mat sized;
    cv::resize(picture(), sized, sizeAt(int(state.range(0))), 0, 0, cv::INTER_AREA);
    retouchOf(state, sized, kFemale);
}

void Preview(benchmark::State& state) {
    const Adjustments& recipe = state.range(0) == 1 ? kFemale : Adjustments();
    for (auto _ : state)
        benchmark::DoNotOptimize(EditorEngine::renderPreview(photo(), recipe, kPreviewSide, nullptr, tools()));
}

void Export(benchmark::State& state) {
    const Adjustments& recipe = state.range(0) == 1 ? kFemale : Adjustments();
    const std::string out = (folder() / "out.jpg").string();
    for (auto _ : state) EditorEngine::exportFile(photo(), recipe, out, 0, std::nullopt, nullptr, tools());
}

double msOf(const Recorder& recorder, const std::string& name) {
    const auto found = recorder.ms.find(name);
    return found == recorder.ms.end() ? -1 : found->second;
}

}  // namespace

BENCHMARK(RetouchStage)->ArgName("stage")->DenseRange(0, 20)->Apply(timed);
BENCHMARK(FemaleRetouch)->ArgName("side")->Arg(2048)->Arg(4243)->Apply(timed);
BENCHMARK(Preview)->ArgName("female")->Arg(0)->Arg(1)->Apply(timed);
BENCHMARK(Export)->ArgName("female")->Arg(0)->Arg(1)->Apply(timed);

int main(int argc, char** argv) {
    cv::setNumThreads(cv::getNumberOfCPUs());
    photo();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\nms per megapixel at 6000 x 4000, each stage alone minus all amounts at 0:\n");
    const double megapixels = kPhoto.area() / 1e6;
    const double none = msOf(recorder, "RetouchStage/stage:0/real_time");
    for (std::size_t i = 1; i < stages().size(); ++i) {
        const double ms = msOf(recorder, "RetouchStage/stage:" + std::to_string(i) + "/real_time");
        if (ms >= 0 && none >= 0) std::printf("  %-20s %8.2f\n", stages()[i].name, (ms - none) / megapixels);
    }
    printRatio(recorder, "(a) 2048-px preview, Female / without retouch", "Preview/female:1/real_time",
               "Preview/female:0/real_time", "at most 2x");
    const double small = msOf(recorder, "FemaleRetouch/side:2048/real_time");
    const double large = msOf(recorder, "FemaleRetouch/side:4243/real_time");
    if (small > 0 && large > 0) {
        const double perLarge = large / (sizeAt(4243).area() / 1e6), perSmall = small / (sizeAt(2048).area() / 1e6);
        std::printf("%-58s %6.3fx  (at most 1.3x; %.1f and %.1f ms/MP)\n",
                    "(b) Female retouch ms/MP, 4243 x 2828 / 2048 x 1365", perLarge / perSmall, perLarge, perSmall);
    }
    printRatio(recorder, "(c) 24 MP export, Female / without retouch", "Export/female:1/real_time",
               "Export/female:0/real_time", "printed");
    benchmark::Shutdown();
    return 0;
}
