// The quality check over drawn photos: sharp shapes and their blurred copies for soft and
// shaken shots, noise for texture, flat and clipped areas for exposure, and eyes with a dark
// band.
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/ai/shot_quality.h"

namespace {

using Issues = std::vector<QualityIssue>;

cv::Mat bgr(const cv::Mat& grey) {
    cv::Mat image;
    cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
    return image;
}

cv::Mat noise(cv::Size size, int low = 0, int high = 256) {
    cv::Mat grey(size, CV_8U);
    cv::theRNG().state = 7;
    cv::randu(grey, low, high);
    return grey;
}

// Discs and bars of many levels with sharp edges: what the blur measure is made for (it
// looks at how edges spread, which noise has none of).
cv::Mat shapes(cv::Size size) {
    cv::Mat grey(size, CV_8U, cv::Scalar(128));
    cv::RNG rng(11);
    for (int i = 0; i < 80; ++i) {
        const cv::Point at(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int radius = rng.uniform(10, 60);
        const cv::Scalar level(rng.uniform(0, 256));
        if (i % 2)
            cv::circle(grey, at, radius, level, cv::FILLED);
        else
            cv::rectangle(grey, cv::Rect(at.x, at.y, 2 * radius, radius), level, cv::FILLED);
    }
    return grey;
}

// The shapes out of focus (a Gaussian blur) or shaken sideways (a box blur along the rows).
cv::Mat soft(cv::Size size, double sigma) {
    cv::Mat blurred;
    cv::GaussianBlur(shapes(size), blurred, {0, 0}, sigma);
    return blurred;
}
cv::Mat shaken(cv::Size size, int length) {
    cv::Mat blurred;
    cv::blur(shapes(size), blurred, {length, 1});
    return blurred;
}

// A face whose eyes cannot be measured (all landmarks at the box centre).
Face boxOnly(double x, double y, double w, double h) {
    const FacePoint centre{x + w / 2, y + h / 2};
    return Face(x, y, w, h, {centre, centre, centre, centre, centre});
}

// On `grey`: a face of `side` pixels at `left`, `top` filled with mid-level noise, eyes
// `eyeGap` pixels apart at 40 % down the box on bright patches, each crossed by a dark band
// of `band` rows.
Face drawFace(cv::Mat& grey, int left, int top, int side, int eyeGap, int band) {
    noise({side, side}, 60, 200).copyTo(grey(cv::Rect(left, top, side, side)));
    const int eyeY = top + side * 2 / 5;
    const int centre = left + side / 2;
    std::array<FacePoint, 5> marks;
    for (int k = 0; k < 2; ++k) {
        const int eyeX = centre + (k == 0 ? -eyeGap / 2 : eyeGap / 2);
        grey(cv::Rect(eyeX - 30, eyeY - 18, 61, 37)).setTo(200);
        grey(cv::Rect(eyeX - 30, eyeY - band / 2, 61, band)).setTo(20);
        marks[k] = {double(eyeX) / grey.cols, double(eyeY) / grey.rows};
    }
    const FacePoint nose{double(centre) / grey.cols, double(top + side * 3 / 5) / grey.rows};
    marks[2] = marks[3] = marks[4] = nose;
    return Face(double(left) / grey.cols, double(top) / grey.rows, double(side) / grey.cols,
                double(side) / grey.rows, marks);
}

struct Shot {
    cv::Mat image;
    std::vector<Face> faces;
};

Shot eyes(std::vector<std::pair<int, int>> gapsAndBands) {
    cv::Mat grey = noise({1600, 750}, 60, 200);
    std::vector<Face> faces;
    int left = 150;
    for (const auto& [gap, band] : gapsAndBands) {
        faces.push_back(drawFace(grey, left, 150, 300, gap, band));
        left += 700;
    }
    return {bgr(grey), faces};
}

// A flat photo with one bright square face of `width` pixels.
Shot brightFace(int width) {
    cv::Mat grey(750, 1000, CV_8U, cv::Scalar(128));
    grey(cv::Rect(500, 375, width, width)).setTo(240);
    return {bgr(grey), {boxOnly(0.5, 0.5, width / 1000.0, width / 750.0)}};
}

struct QualityCase {
    const char* name;
    std::function<Shot()> shot;
    Issues expected;
};

class QualityCheck : public ::testing::TestWithParam<QualityCase> {};

TEST_P(QualityCheck, FindsTheFaultsOfTheShot) {
    const Shot shot = GetParam().shot();
    const PhotoAnalysis analysis(shot.faces, std::vector<PhotoAnalysis::Map>(6, PhotoAnalysis::Map(PhotoAnalysis::kCells)));
    EXPECT_EQ(ShotQuality::check(shot.image, &analysis).issues, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, QualityCheck,
    ::testing::Values(
        // Every tile flat, every blur value 1; mean 128, nothing clipped.
        QualityCase{"midGrey", [] { return Shot{cv::Mat(480, 640, CV_8UC3, cv::Scalar::all(128)), {}}; },
                    {QualityIssue::blurry}},
        QualityCase{"sharpDetail", [] { return Shot{bgr(shapes({640, 480})), {}}; }, {}},
        QualityCase{"softEverywhere", [] { return Shot{bgr(soft({640, 480}, 6)), {}}; }, {QualityIssue::blurry}},
        // A sharp subject on a soft background: the sharpest textured tile decides.
        QualityCase{"sharpSubjectOnSoftGround",
                    [] {
                        cv::Mat grey = soft({640, 480}, 6);
                        shapes({160, 120}).copyTo(grey(cv::Rect(320, 240, 160, 120)));
                        return Shot{bgr(grey), {}};
                    },
                    {}},
        QualityCase{"shakenSideways", [] { return Shot{bgr(shaken({640, 480}, 15)), {}}; }, {QualityIssue::shake}},
        QualityCase{"blownOutFrame",
                    [] {
                        cv::Mat grey = noise({640, 480});
                        grey.rowRange(0, 336).setTo(255);
                        return Shot{bgr(grey), {}};
                    },
                    {QualityIssue::overexposed}},
        QualityCase{"darkFrame", [] { return Shot{bgr(noise({640, 480}, 0, 60)), {}}; },
                    {QualityIssue::underexposed}},
        // Tiles of no pixels: a report, not an OpenCV error.
        QualityCase{"threeByThree", [] { return Shot{cv::Mat(3, 3, CV_8UC3, cv::Scalar::all(90)), {}}; },
                    {QualityIssue::blurry}},
        // Below 48 pixels a face is ignored: the whole frame is judged, by its own thresholds.
        QualityCase{"face47", [] { return brightFace(47); }, {}},
        QualityCase{"face48", [] { return brightFace(48); }, {QualityIssue::overexposed}},
        QualityCase{"faceClippedAndDark",
                    [] {
                        cv::Mat grey = noise({1000, 750});
                        grey(cv::Rect(300, 150, 300, 300)).setTo(0);
                        grey(cv::Rect(300, 200, 300, 40)).setTo(255);
                        return Shot{bgr(grey), {boxOnly(0.3, 0.2, 0.3, 0.4)}};
                    },
                    {QualityIssue::overexposed, QualityIssue::underexposed}},
        // A band of 6 rows in 100 is a closed eye (below 0.065), of 7 an open one.
        QualityCase{"eyesBand6", [] { return eyes({{100, 6}}); }, {QualityIssue::eyesClosed}},
        QualityCase{"eyesBand7", [] { return eyes({{100, 7}}); }, {}},
        QualityCase{"oneOfTwoClosed", [] { return eyes({{100, 7}, {100, 6}}); }, {QualityIssue::eyesClosed}},
        // Eyes closer than 0.28 of the face's width: a turned face, not measured.
        QualityCase{"profileClosed", [] { return eyes({{60, 6}}); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QualityCheck, WithoutAnAnalysisTheWholeFrameIsJudged) {
    const Shot closed = eyes({{100, 6}});
    EXPECT_EQ(ShotQuality::check(closed.image, nullptr).issues, Issues{});
}

TEST(DirectionalBlur, ASampleWithoutGradientsIsBlurredEveryWay) {
    const std::vector<std::uint8_t> flat(40 * 30, 77);
    EXPECT_EQ(ShotQuality::directionalBlur(flat, 40, 30), (std::array<double, 4>{1, 1, 1, 1}));
}

}  // namespace
