// The analysis of a 24-megapixel photo against its floor measured in the same run: the
// OpenCV calls the analysis is made of, called directly (the resize to 640 pixels and the
// face detection; the stretch to 256 x 256 and the segmenter's pass). The bound named at the
// end is met in a full run, not asserted. The networks are the tests' synthetic ones, so the
// figures measure the analysis's own work around the networks, not the shipped models.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "app/engine/ai/ai_models.h"
#include "app/engine/ai/photo_analysis.h"
#include "bench_ratios.h"
#include "test_environment.h"
#include "test_models.h"

namespace {

using benchratios::printRatio;
using benchratios::Recorder;
using benchratios::timed;

const cv::Size kPhoto(6000, 4000);
const cv::Size kDetection(640, 427);

const cv::Mat& photo() {
    static const cv::Mat image = [] {
        cv::Mat random(kPhoto, CV_8UC3);
        cv::randu(random, 0, 256);
        return random;
    }();
    return image;
}

AiModels& models() {
    static AiModels ready(
        testmodels::writeModels(testsupport::makeTempDir("models"), kDetection, {{200, 100, 120, 150}}).string());
    return ready;
}

void Analyze(benchmark::State& state) {
    for (auto _ : state) {
        PhotoAnalysis analysis = PhotoAnalysis::analyze(photo(), models());
        benchmark::DoNotOptimize(analysis.faces().data());
    }
}

// The two resizes alone: the detection copy and the segmenter's blob.
void Resizes(benchmark::State& state) {
    for (auto _ : state) {
        cv::Mat small;
        cv::resize(photo(), small, kDetection, 0, 0, cv::INTER_LINEAR);
        cv::Mat blob = cv::dnn::blobFromImage(photo(), 1.0 / 255, cv::Size(256, 256), cv::Scalar(), true, false, CV_32F);
        benchmark::DoNotOptimize(blob.data);
    }
}

void Floor(benchmark::State& state) {
    for (auto _ : state) {
        cv::Mat small, faces;
        cv::resize(photo(), small, kDetection, 0, 0, cv::INTER_LINEAR);
        models().faceDetector(kDetection).detect(small, faces);
        cv::Mat blob = cv::dnn::blobFromImage(photo(), 1.0 / 255, cv::Size(256, 256), cv::Scalar(), true, false, CV_32F);
        models().segmenter().setInput(blob);
        cv::Mat output = models().segmenter().forward();
        benchmark::DoNotOptimize(output.data);
    }
}

}  // namespace

BENCHMARK(Analyze)->Apply(timed);
BENCHMARK(Floor)->Apply(timed);
BENCHMARK(Resizes)->Apply(timed);

int main(int argc, char** argv) {
    testsupport::isolateEnvironment();
    cv::setNumThreads(cv::getNumberOfCPUs());
    photo();
    models();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    printRatio(recorder, "analysis of 24 MP / its OpenCV floor", "Analyze/real_time", "Floor/real_time", "at most 2x");
    printRatio(recorder, "the two resizes / the analysis", "Resizes/real_time", "Analyze/real_time", "their share");
    benchmark::Shutdown();
    return 0;
}
