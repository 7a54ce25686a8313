#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include <opencv2/core.hpp>

// How a photo video is made.
struct PhotoVideoSettings {
    int framesPerSecond = 25;
    // The video's short side; never more than the first photo's.
    int shortSide = 1080;
    std::chrono::milliseconds longestVideo{60'000};
    std::chrono::milliseconds longestHold{1'000};
};

// A short H.264 MP4 slideshow of a booth session's photos: each shown for the same time, a
// photo of another shape whole over a blurred enlargement of itself. Pictures are read one
// ahead of the encoder, so two are held at a time however many photos there are. Failures
// give no video and leave no file; they are told on the debug output only.
class PhotoVideo {
public:
    // The candidate files of one photo, tried in order (its edited copy, then the shot).
    using Candidates = std::vector<std::filesystem::path>;

    explicit PhotoVideo(PhotoVideoSettings settings = {}) : settings_(settings) {}

    // Writes the video of `photos` to `output` (a free name) on a thread of its own; the
    // path when a complete, non-empty file is there, else none.
    QCoro::Task<std::optional<std::filesystem::path>> make(std::vector<Candidates> photos,
                                                           std::filesystem::path output) const;

    // How long each of `count` photos is shown: zero below 1.
    std::chrono::milliseconds holdFor(int count) const;
    // Frames per photo, at least 1.
    int framesFor(int count) const;

private:
    friend struct PhotoVideoBenchAccess;

    // The whole video, on the calling thread.
    std::optional<std::filesystem::path> _write(const std::vector<Candidates>& photos,
                                                const std::filesystem::path& output) const;
    // The first candidate that reads, shrunk; none when none reads.
    std::optional<cv::Mat> _readPhoto(const Candidates& candidates) const;
    // One candidate at half size when that is still large enough, else at full size.
    std::optional<cv::Mat> _readCandidate(const std::filesystem::path& path) const;
    // The picture with its short side at most the video's.
    cv::Mat _shrink(cv::Mat picture) const;
    // The frame of `picture`: filled when the shapes nearly agree, else whole over its blur.
    static cv::Mat _base(const cv::Mat& picture, cv::Size frame);
    // The picture scaled by `scale` (at least to `width` x `height`) and cut to that size
    // around its centre.
    static cv::Mat _scaledCentre(const cv::Mat& picture, int width, int height, double scale);

    PhotoVideoSettings settings_;
};
