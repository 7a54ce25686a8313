// ID photos of a 24-megapixel portrait, the single photo and a sheet of six, from a made-up
// analysis (the render's work does not depend on the networks).
#include <benchmark/benchmark.h>

#include <opencv2/core/utility.hpp>

#include "app/engine/ai/id_photo.h"
#include "app/engine/ai/photo_analysis.h"
#include "bench_ratios.h"

namespace {

const cv::Mat& portrait() {
    static const cv::Mat image = [] {
        cv::Mat random(4000, 6000, CV_8UC3);
        cv::randu(random, 0, 256);
        return random;
    }();
    return image;
}

// One face in the middle and the person over half the picture.
const PhotoAnalysis& analysis() {
    static const PhotoAnalysis made = [] {
        std::vector<PhotoAnalysis::Map> maps(ai::kSegments, PhotoAnalysis::Map(PhotoAnalysis::kCells, 0.0f));
        maps[std::size_t(ai::Segment::background)].assign(PhotoAnalysis::kCells, 0.5f);
        maps[std::size_t(ai::Segment::faceSkin)].assign(PhotoAnalysis::kCells, 0.5f);
        const Face face(0.45, 0.3, 0.1, 0.15, {{{0.47, 0.36}, {0.53, 0.36}, {0.5, 0.39}, {0.48, 0.42}, {0.52, 0.42}}});
        return PhotoAnalysis({face}, std::move(maps));
    }();
    return made;
}

void Render(benchmark::State& state) {
    for (auto _ : state) {
        auto jpeg = IdPhoto::render(portrait(), analysis(), IdPhotoSpec::all().front(), 0xFFFFFFFF,
                                    int(state.range(0)), 0);
        benchmark::DoNotOptimize(jpeg.data());
    }
}

}  // namespace

// 1: the single photo; 6: the ICAO sheet.
BENCHMARK(Render)->Arg(1)->Arg(6)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    cv::setNumThreads(cv::getNumberOfCPUs());
    portrait();
    analysis();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
