// The photo video of twenty different 24-megapixel JPEGs (a third of them portrait) against
// the floor of the same run: the same frames, made beforehand, written with the same writer,
// codec code and size. Reading and framing are timed on their own too, and printed as shares
// of the video's time. On a shared machine run it with --benchmark_repetitions=3.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <vector>

#include "app/services/camera/photo_video.h"
#include "bench_pictures.h"
#include "bench_ratios.h"
#include "qt_task.h"

namespace fs = std::filesystem;

// The video's own steps, for the floor and the shares.
struct PhotoVideoBenchAccess {
    static std::optional<cv::Mat> read(const PhotoVideo& video, const PhotoVideo::Candidates& photo) {
        return video._readPhoto(photo);
    }
    static cv::Mat frame(const cv::Mat& picture, cv::Size size) { return PhotoVideo::_base(picture, size); }
};

namespace {

constexpr int kPhotos = 20;
// The same 3:2 shape as an unrotated 6000 x 4000 picture: 1620 / 1080 = 1.5. A portrait picture
// has another shape and needs fitting.
const cv::Size kFrame(1620, 1080);

const fs::path& folder() {
    static const fs::path path = emptyTempFolder("orvela_photo_video_bench");
    return path;
}

// The files are written on the first call and the list is kept, so a benchmark that calls this
// later pays nothing for making pictures.
const std::vector<PhotoVideo::Candidates>& photos() {
    static const std::vector<PhotoVideo::Candidates> made = [] {
        std::vector<PhotoVideo::Candidates> list;
        for (int i = 0; i < kPhotos; ++i) {
            // A seed of its own per photo, 2000 to 2019, makes the random content differ between
            // photos yet repeat from run to run.
            cv::theRNG().state = std::uint64_t(2000 + i);
            cv::Mat picture = cameraLikePicture();
            // Turns the photos with i = 2, 5, 8, 11, 14 and 17, so 6 of the 20 are portrait.
            if (i % 3 == 2) cv::rotate(picture, picture, cv::ROTATE_90_CLOCKWISE);
            const fs::path file = folder() / ("IMG_" + std::to_string(2000 + i) + ".JPG");
            cv::imwrite(file.string(), picture, {cv::IMWRITE_JPEG_QUALITY, 95});
            list.push_back({file});
        }
        return list;
    }();
    return made;
}

// Reads the photos one after another and keeps them all in memory. At 6000 x 4000 with three 8-bit
// channels a picture takes 72 MB, so twenty take about 1.4 GB.
std::vector<cv::Mat> readAll() {
    std::vector<cv::Mat> pictures;
    for (const PhotoVideo::Candidates& photo : photos())
        pictures.push_back(*PhotoVideoBenchAccess::read(PhotoVideo(), photo));
    return pictures;
}

void PhotoVideoMake(benchmark::State& state) {
    const PhotoVideo video;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous result is removed off the clock, so make() starts without an existing file
        // at its target.
        fs::remove(folder() / "video.mp4");
        state.ResumeTiming();
        if (!testsupport::waitForTask(video.make(photos(), folder() / "video.mp4"), std::chrono::minutes(10)))
            state.SkipWithError("no video");
    }
}

// Reading and framing happen before the loop, so the time covers opening the writer, encoding and
// closing the file.
void PhotoVideoFloor(benchmark::State& state) {
    const PhotoVideo video;
    std::vector<cv::Mat> frames;
    for (const cv::Mat& picture : readAll()) frames.push_back(PhotoVideoBenchAccess::frame(picture, kFrame));
    // How many times each picture's frame is written in a row. At 25 frames a second, a value of
    // 50 would give 20 x 50 = 1000 frames, or 40 seconds of video.
    const int repeats = video.framesFor(kPhotos);
    for (auto _ : state) {
        // The size given here must be that of the frames passed to write(), which is why both use
        // kFrame.
        cv::VideoWriter writer((folder() / "floor.mp4").string(), cv::CAP_FFMPEG,
                               cv::VideoWriter::fourcc('a', 'v', 'c', '1'), 25, kFrame);
        for (const cv::Mat& frame : frames)
            for (int i = 0; i < repeats; ++i) writer.write(frame);
        // Closing the writer finishes the file, including frames the encoder still holds, so it
        // belongs inside the measured time.
        writer.release();
    }
}

void PhotoVideoRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readAll());
}

// The pictures are decoded before the loop, leaving only the framing of all twenty on the clock.
void PhotoVideoFraming(benchmark::State& state) {
    const std::vector<cv::Mat> pictures = readAll();
    for (auto _ : state)
        for (const cv::Mat& picture : pictures) benchmark::DoNotOptimize(PhotoVideoBenchAccess::frame(picture, kFrame));
}

}  // namespace

// The fixed iteration count adds "/iterations:1" to the reported names, and main looks the results
// up by those exact names. Repetitions asked for on the command line do not alter them.
BENCHMARK(PhotoVideoMake)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(PhotoVideoFloor)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(PhotoVideoRead)->Iterations(1)->Apply(benchratios::timed);
BENCHMARK(PhotoVideoFraming)->Iterations(1)->Apply(benchratios::timed);

int main(int argc, char** argv) {
    // As the program runs: OpenCV on every core.
    QCoreApplication app(argc, argv);
    cv::setNumThreads(cv::getNumberOfCPUs());
    // Makes the photos now; otherwise the first benchmark to call photos() would do so, possibly
    // within its measured time.
    photos();
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken out the flags it knows, so whatever remains is unknown and ends the
    // program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchratios::Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::printf("\n");
    benchratios::printRatio(recorder, "photo video of 20 x 24 MP / writing its frames made before",
                            "PhotoVideoMake/iterations:1/real_time", "PhotoVideoFloor/iterations:1/real_time",
                            "at most 1.3x");
    // The reading is timed alone and in sequence, while the video reads during encoding, so this
    // share cannot simply be subtracted from the video's time.
    benchratios::printPart(recorder, "share of reading (overlapped with encoding in the video)",
                           "PhotoVideoMake/iterations:1/real_time", "PhotoVideoRead/iterations:1/real_time");
    benchratios::printPart(recorder, "share of framing", "PhotoVideoMake/iterations:1/real_time",
                           "PhotoVideoFraming/iterations:1/real_time");
    benchmark::Shutdown();
    return 0;
}
