// The histogram of a 2048-pixel preview against the least the same counts can cost in one
// run: OpenCV decoding at an eighth of the size, shrinking to 160 pixels wide and counting
// red, green, blue and luma with calcHist. Bound: at most 1.5 times that floor, printed at the
// end and not asserted.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "app/mobile/histogram.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "qt_task.h"

namespace {

const std::vector<uchar>& previewJpeg() {
    static const std::vector<uchar> bytes = [] {
        cv::Mat preview;
        cv::resize(cameraLikePicture(), preview, cv::Size(2048, 1365), 0, 0, cv::INTER_AREA);
        std::vector<uchar> jpeg;
        cv::imencode(".jpg", preview, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
        return jpeg;
    }();
    return bytes;
}

void HistogramOfPreview(benchmark::State& state) {
    const QByteArray bytes(reinterpret_cast<const char*>(previewJpeg().data()), qsizetype(previewJpeg().size()));
    for (auto _ : state) benchmark::DoNotOptimize(testsupport::waitForTask(Histogram::of(bytes)));
}

void OpenCvFloor(benchmark::State& state) {
    const cv::Mat encoded(1, int(previewJpeg().size()), CV_8U, const_cast<uchar*>(previewJpeg().data()));
    const int channels[] = {0};
    const int bins[] = {Histogram::kBins};
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    for (auto _ : state) {
        const cv::Mat decoded = cv::imdecode(encoded, cv::IMREAD_REDUCED_COLOR_8);
        cv::Mat small;
        cv::resize(decoded, small, cv::Size(Histogram::kDecodeWidth, decoded.rows * Histogram::kDecodeWidth / decoded.cols),
                   0, 0, cv::INTER_AREA);
        cv::Mat planes[4];
        cv::split(small, planes);
        cv::cvtColor(small, planes[3], cv::COLOR_BGR2GRAY);
        for (cv::Mat& plane : planes) {
            cv::Mat counts;
            cv::calcHist(&plane, 1, channels, cv::Mat(), counts, 1, bins, ranges);
            benchmark::DoNotOptimize(counts.data);
        }
    }
}

}  // namespace

BENCHMARK(HistogramOfPreview)->Apply(benchratios::timed);
BENCHMARK(OpenCvFloor)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return benchratios::runAndReport(argc, argv, [](const benchratios::Recorder& recorder) {
        benchratios::printRatio(recorder, "histogram of a 2048-px preview / OpenCV floor",
                                "HistogramOfPreview/real_time", "OpenCvFloor/real_time", "at most 1.5x");
    });
}
