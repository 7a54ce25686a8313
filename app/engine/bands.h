#pragma once

#include <algorithm>
#include <exception>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <type_traits>
#include <vector>

namespace engine {

// Work in floating point runs in horizontal bands, so that no full-size float image ever
// exists, and the bands run on the machine's cores. A band holds about 32768 pixels (at most
// 256 rows), 384 KB as three-channel floats: the scratch of every core together stays small
// and a band's planes stay in its core's cache. The band height depends on the width alone, never
// on the number of threads, and every step in a band works on single pixels, so a result is the
// same on one thread or on many.
inline constexpr int kBandRows = 256;
inline constexpr int kBandPixels = 32768;

inline int bandRows(int cols) {
    return std::clamp(kBandPixels / std::max(cols, 1), 1, kBandRows);
}

inline int bandCount(const cv::Mat& image) {
    const int step = bandRows(image.cols);
    return (image.rows + step - 1) / step;
}

// Scratch images for the bands one run of a pass works through: each is made once, at the height
// of the tallest band, and every band works in a view of its top rows. Making them anew for
// each band would have the allocator hand back, and the system fault in, fresh pages every
// time.
class BandScratch {
public:
    explicit BandScratch(const cv::Mat& image)
        : rows_(std::min(bandRows(image.cols), image.rows)), cols_(image.cols) {}

    // The top `rows` rows of scratch image number `slot`, of `type`. A slot keeps one type
    // for the whole pass.
    cv::Mat rows(std::size_t slot, int type, int rows) {
        if (slot >= buffers_.size()) buffers_.resize(slot + 1);
        cv::Mat& buffer = buffers_[slot];
        buffer.create(rows_, cols_, type);
        return buffer.rowRange(0, rows);
    }

private:
    int rows_;
    int cols_;
    std::vector<cv::Mat> buffers_;
};

// Calls `operation(rows, scratch)` for the rows of each band of `image`, bands in parallel on
// OpenCV's threads (as many as the process allows), each thread with scratch of its own.
// `operation` may write only its band's rows and must not change what other bands read;
// anything it needs from the calling thread (a thread's own cache, say) is taken before the
// call. The first exception a band throws is thrown again here, as it was, once every band
// has ended.
template <typename Operation>
void forEachBand(const cv::Mat& image, Operation&& operation) {
    const int step = bandRows(image.cols);
    const int bands = bandCount(image);
    if (bands == 0) return;
    // A few runs of neighbouring bands per thread: the threads stay evenly busy, and each run
    // makes its scratch once.
    const int runs = std::min(bands, 4 * std::max(cv::getNumThreads(), 1));
    std::exception_ptr failure;
    std::mutex failureLock;
    cv::parallel_for_(cv::Range(0, runs), [&](const cv::Range& range) {
        try {
            BandScratch scratch(image);
            for (int band = range.start * bands / runs; band < range.end * bands / runs; ++band) {
                operation(cv::Range(band * step, std::min(image.rows, (band + 1) * step)), scratch);
            }
        } catch (...) {
            const std::lock_guard lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
}

// What `measure(rows, scratch)` answers for each band of `image`, top to bottom, measured in
// parallel as `forEachBand` does; sums over them in this order are the same on any number of
// threads.
template <typename Measure>
auto measureEachBand(const cv::Mat& image, Measure&& measure) {
    using Value = std::invoke_result_t<Measure&, cv::Range, BandScratch&>;
    std::vector<Value> values(std::size_t(bandCount(image)));
    const int step = bandRows(image.cols);
    forEachBand(image, [&](cv::Range rows, BandScratch& scratch) {
        values[std::size_t(rows.start / step)] = measure(rows, scratch);
    });
    return values;
}

}  // namespace engine
