// The smart eraser against its floor measured in the same run: one 512 x 512 square on a
// 2048 x 1536 photo, against the inpainter's pass on 512 x 512 inputs plus the one copy of
// the photo the eraser returns. Then a stroke across a 24-megapixel photo, timed square by
// square and step by step. The bound named at the end is met in a full run, not asserted.
// The inpainter is the tests' synthetic one, so the figures measure the eraser's own work
// around the network, not the shipped model.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/smart_eraser.h"
#include "bench_ratios.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

using benchratios::printRatio;
using benchratios::Recorder;
using benchratios::timed;

cv::Mat randomPhoto(cv::Size size) {
    cv::Mat random(size, CV_8UC3);
    cv::randu(random, 0, 256);
    return random;
}

const cv::Mat& tilePhoto() {
    static const cv::Mat image = randomPhoto({2048, 1536});
    return image;
}

AiModels& models() {
    static AiModels ready(testmodels::writeModels(testsupport::makeTempDir("models"), {640, 480}, {}).string());
    return ready;
}

// r = 50 pixels over 132.6: a painted box 232.6 wide, a square of round(2.2 x 232.6) = 512.
const std::vector<EraseStroke> kTileStroke = {
    {{{0.5 - 66.3 / 2048, 0.5}, {0.5 + 66.3 / 2048, 0.5}}, 50 / (2048 * 1.15)}};
// Across a 6000 x 4000 photo: two squares of 4000.
const std::vector<EraseStroke> kAcross = {{{{0.02, 0.5}, {0.98, 0.5}}, 0.01}};

void EraseTile(benchmark::State& state) {
    for (auto _ : state) {
        cv::Mat erased = SmartEraser::erase(tilePhoto(), kTileStroke, models());
        benchmark::DoNotOptimize(erased.data);
    }
}

void Floor(benchmark::State& state) {
    const cv::Mat image = cv::dnn::blobFromImage(randomPhoto({512, 512}), 1.0, {}, {}, true, false, CV_8U);
    const cv::Mat mask = cv::dnn::blobFromImage(cv::Mat(512, 512, CV_8UC1, cv::Scalar(255)), 1.0, {}, {}, false,
                                                false, CV_8U);
    for (auto _ : state) {
        models().inpainter().setInput(image, "image");
        models().inpainter().setInput(mask, "mask");
        cv::Mat output = models().inpainter().forward();
        cv::Mat copy = tilePhoto().clone();
        benchmark::DoNotOptimize(output.data);
        benchmark::DoNotOptimize(copy.data);
    }
}

// The strokes erased once: the milliseconds of each step of each square.
void printSplit(const char* what, const cv::Mat& photo, const std::vector<EraseStroke>& strokes) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<cv::Rect, std::vector<std::pair<std::string, double>>>> squares;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    SmartEraser::erase(photo, strokes, models(), [&](std::string_view step, const cv::Rect& square) {
        const Clock::time_point now = Clock::now();
        if (squares.empty() || squares.back().first != square) squares.push_back({square, {}});
        squares.back().second.emplace_back(std::string(step),
                                           std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    });
    std::printf("\n%s: %.1f ms in all\n", what,
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    for (const auto& [square, steps] : squares) {
        std::printf("  square %d x %d at (%d, %d):", square.width, square.height, square.x, square.y);
        for (const auto& [step, ms] : steps) std::printf("  %s %.1f ms", step.c_str(), ms);
        std::printf("\n");
    }
}

}  // namespace

BENCHMARK(EraseTile)->Apply(timed);
BENCHMARK(Floor)->Apply(timed);

int main(int argc, char** argv) {
    testsupport::isolateEnvironment();
    cv::setNumThreads(cv::getNumberOfCPUs());
    tilePhoto();
    models().inpainter();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    printRatio(recorder, "erase of one 512 square / forward + one copy", "EraseTile/real_time", "Floor/real_time",
               "at most 2x");
    printSplit("one 512 square on 2048 x 1536", tilePhoto(), kTileStroke);
    printSplit("stroke across 6000 x 4000", randomPhoto({6000, 4000}), kAcross);
    benchmark::Shutdown();
    return 0;
}
