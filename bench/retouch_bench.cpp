// The portrait retouch on the drawn portrait at 6000 x 4000, on every core: each stage's cost
// per megapixel (its amount alone minus all amounts at 0), the preview and the export with the
// "Female" subject's recipe and with every amount on beside the same without retouch, and the
// cost per megapixel of both retouches at two sizes. Ratios are printed at the end, from the
// fastest of five runs of each benchmark they compare (on a shared machine the least disturbed
// one); the bounds named there are met in a full run, not asserted. The stages run once each:
// their costs are figures to read, with no bound.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/cv_io.h"
#include "app/engine/editor_engine.h"
#include "app/models/adjustments.h"
#include "app/ui/panels/portrait_retouch.h"
#include "bench_ratios.h"
#include "tests/app/engine/ai/portrait_fixture.h"

namespace {

namespace fs = std::filesystem;
using benchratios::printRatio;
using benchratios::Recorder;
using benchratios::timed;

const cv::Size kPhoto(6000, 4000);
constexpr int kPreviewSide = 2048;
// Runs of each benchmark behind a ratio.
constexpr int kRuns = 5;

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
const Adjustments kFemale = apply(Subject::female, Adjustments());

// Every amount of the retouch table on, a sky and a skin finish chosen.
const Adjustments kEveryAmount = portrait::everyAmount();

// The recipe of argument 0 (none), 1 ("Female") or 2 (every amount).
const Adjustments& recipeOf(std::int64_t which) {
    static const Adjustments none;
    return which == 1 ? kFemale : which == 2 ? kEveryAmount : none;
}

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
        {"face shaping", {.noseSlim = 0.5, .cheekPlump = 0.5, .smile = 0.5, .doubleChin = 0.5}},
        {"tattoo", {.tattoo = 0.5}},
        {"catchlight", {.catchlight = 0.5}},
        {"skin tone", {.skinUnify = 0.5, .skinWhiten = 0.5}},
        {"skin finish (Dewy)", {.skinTexture = 3, .skinTextureAmount = 0.5}},
        {"hair", {.hairHue = 20, .hairSaturation = 0.3, .hairGloss = 0.5}},
        {"stubble", {.stubble = 0.5}},
        {"whiteHair", {.whiteHair = 0.5}},
        {"sky (Clear blue)", {.skyEnhance = 0.5, .skyStyle = 1}},
        {"bgBalance", {.bgBalance = 0.5}},
        {"bgBokeh", {.bgBokeh = 0.5}},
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

// The "Female" retouch (recipe 1) or every amount (2) at a long side of `side` pixels.
void SizedRetouch(benchmark::State& state) {
    cv::Mat sized;
    cv::resize(picture(), sized, sizeAt(int(state.range(1))), 0, 0, cv::INTER_AREA);
    retouchOf(state, sized, recipeOf(state.range(0)));
}

void Preview(benchmark::State& state) {
    const Adjustments& recipe = recipeOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(EditorEngine::renderPreview(photo(), recipe, kPreviewSide, nullptr, tools()));
}

void Export(benchmark::State& state) {
    const Adjustments& recipe = recipeOf(state.range(0));
    const std::string out = (folder() / "out.jpg").string();
    for (auto _ : state) EditorEngine::exportFile(photo(), recipe, out, 0, std::nullopt, nullptr, tools());
}

// The name the fastest of a benchmark's kRuns runs is kept under.
std::string repeated(const std::string& benchmark) {
    return benchmark + "/repeats:" + std::to_string(kRuns) + "/real_time";
}

double msOf(const Recorder& recorder, const std::string& name) {
    const auto found = recorder.ms.find(name);
    return found == recorder.ms.end() ? -1 : found->second;
}

}  // namespace

BENCHMARK(RetouchStage)->ArgName("stage")->DenseRange(0, 31)->Apply(timed);
BENCHMARK(SizedRetouch)
    ->ArgNames({"recipe", "side"})
    ->ArgsProduct({{1, 2}, {2048, 4243}})
    ->Apply(timed)
    ->Repetitions(kRuns);
BENCHMARK(Preview)->ArgName("recipe")->DenseRange(0, 2)->Apply(timed)->Repetitions(kRuns);
BENCHMARK(Export)->ArgName("recipe")->DenseRange(0, 2)->Apply(timed)->Repetitions(kRuns);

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
    std::printf("host threads: %d\n", cv::getNumThreads());
    printRatio(recorder, "(a) 2048-px preview, Female / without retouch", repeated("Preview/recipe:1"),
               repeated("Preview/recipe:0"), "at most 2x");
    printRatio(recorder, "(a) 2048-px preview, every amount / without retouch", repeated("Preview/recipe:2"),
               repeated("Preview/recipe:0"), "at most 6x");
    for (const auto& [recipe, name] : {std::pair{1, "Female"}, std::pair{2, "every amount"}}) {
        const std::string prefix = "SizedRetouch/recipe:" + std::to_string(recipe);
        const double small = msOf(recorder, repeated(prefix + "/side:2048"));
        const double large = msOf(recorder, repeated(prefix + "/side:4243"));
        if (small <= 0 || large <= 0) continue;
        const double perLarge = large / (sizeAt(4243).area() / 1e6), perSmall = small / (sizeAt(2048).area() / 1e6);
        const std::string label = std::string("(b) ") + name + " retouch ms/MP, 4243 x 2828 / 2048 x 1365";
        std::printf("%-58s %6.3fx  (at most 1.3x; %.1f and %.1f ms/MP)\n", label.c_str(), perLarge / perSmall, perLarge,
                    perSmall);
    }
    printRatio(recorder, "(c) 24 MP export, Female / without retouch", repeated("Export/recipe:1"),
               repeated("Export/recipe:0"), "printed");
    printRatio(recorder, "(d) 24 MP export, every amount / without retouch", repeated("Export/recipe:2"),
               repeated("Export/recipe:0"), "printed");
    benchmark::Shutdown();
    return 0;
}
