/*
 * Gives the photo video tests their tools: write pictures into a temporary folder, make a video
 * from them, then measure it and read single frames back. The usual path is solid() or photo(),
 * make(), then probe() for codec, size and length, and frameOf() with near() for what a frame
 * shows. Pictures, videos and extracted frames share one folder, so their names must not clash.
 */
#pragma once

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "app/services/camera/photo_video.h"
#include "qt_task.h"
#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

// Photo videos made from real files and read back with ffprobe and ffmpeg.
class PhotoVideoTest : public ::testing::Test {
protected:
    // What ffprobe counts in a video.
    struct Probe {
        std::string codec;
        std::string tag;
        std::string pixelFormat;
        int width = 0;
        int height = 0;
        int frames = 0;
        double seconds = 0;
    };

    std::filesystem::path photo(const std::string& name, const cv::Mat& picture) const {
        const std::filesystem::path path = folder / name;
        // The ending of the name picks the format. JPEG and H.264 both change colours slightly,
        // which is why near() allows a tolerance.
        cv::imwrite(path.string(), picture);
        return path;
    }
    std::filesystem::path solid(const std::string& name, int width, int height, cv::Scalar colour) const {
        return photo(name, cv::Mat(height, width, CV_8UC3, colour));
    }

    std::optional<std::filesystem::path> make(std::vector<PhotoVideo::Candidates> photos,
                                              const std::filesystem::path& output) const {
        // The temporary PhotoVideo lives until the end of this full expression, and so until the
        // wait is over.
        return testsupport::waitForTask(PhotoVideo().make(std::move(photos), output), std::chrono::seconds(120));
    }

    static Probe probe(const std::filesystem::path& video) {
        QProcess ffprobe;
        // -count_frames decodes the stream and counts, so the number does not rest on what the
        // file's header claims.
        ffprobe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                  "stream=codec_name,codec_tag_string,pix_fmt,width,height,nb_read_frames:format=duration",
                                  "-of", "json", QString::fromStdString(video.string())});
        EXPECT_TRUE(ffprobe.waitForFinished(60000));
        const QJsonObject json = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
        const QJsonObject stream = json["streams"].toArray().first().toObject();
        // ffprobe writes the sizes as JSON numbers but the frame count and the duration as
        // strings, so those two go through toString() first.
        return {stream["codec_name"].toString().toStdString(), stream["codec_tag_string"].toString().toStdString(),
                stream["pix_fmt"].toString().toStdString(), stream["width"].toInt(), stream["height"].toInt(),
                stream["nb_read_frames"].toString().toInt(), json["format"].toObject()["duration"].toString().toDouble()};
    }

    // Frame `index` of the video, as ffmpeg decodes it.
    cv::Mat frameOf(const std::filesystem::path& video, int index) const {
        // Named by the index alone: frame 30 of a second video replaces that of the first, which
        // -y permits.
        const std::filesystem::path picture = folder / ("frame-" + std::to_string(index) + ".png");
        QProcess ffmpeg;
        // Frames count from 0. The comma inside eq() is escaped, as a bare one would separate two
        // filters.
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", QString::fromStdString(video.string()), "-vf",
                                QStringLiteral("select=eq(n\\,%1)").arg(index), "-vframes", "1",
                                QString::fromStdString(picture.string())});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        return cv::imread(picture.string());
    }

    // Whether the colour at (x, y) is within `tolerance` of `expected` in every channel.
    static ::testing::AssertionResult near(const cv::Mat& frame, int x, int y, cv::Scalar expected,
                                           int tolerance = 24) {
        // at() takes the row first, so y comes before x. The three channels are blue, green and
        // red.
        const cv::Vec3b got = frame.at<cv::Vec3b>(y, x);
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(got[c]) - int(expected[c])) > tolerance)
                return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int(got[0]) << " "
                                                     << int(got[1]) << " " << int(got[2]);
        return ::testing::AssertionSuccess();
    }

    // The names in the folder that belong to videos.
    QStringList videosLeft() const {
        // Matches ".mp4" anywhere in a name, so an unfinished "v.mp4.part" is listed too.
        return testsupport::namesIn(folder).filter(".mp4");
    }

    const std::filesystem::path folder = testsupport::makeTempDir("video");
};
