// The histogram of encoded pictures against counts the test makes itself, and its card as
// the operator sees it over the canvas.
#include "app/mobile/histogram.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <numeric>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/ui/theme/studio_theme.h"
#include "qt_task.h"
#include "screenshot.h"

namespace {

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

Histogram::Counts allIn(int bin, qint64 count) {
    Histogram::Counts counts{};
    counts[std::size_t(bin)] = count;
    return counts;
}

// Counts every pixel by the same bins, the plain way.
Histogram countedByHand(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    Histogram histogram;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            const QColor c = rgba.pixelColor(x, y);
            ++histogram.red[std::size_t(c.red() >> 2)];
            ++histogram.green[std::size_t(c.green() >> 2)];
            ++histogram.blue[std::size_t(c.blue() >> 2)];
            ++histogram.luminance[std::size_t((54 * c.red() + 183 * c.green() + 19 * c.blue()) >> 10)];
        }
    return histogram;
}

// Half the sum of the differences of two histograms as shares of their totals: 0 when equal,
// 1 when no bin overlaps.
double totalVariation(const Histogram::Counts& a, const Histogram::Counts& b) {
    const double totalA = double(std::accumulate(a.begin(), a.end(), qint64(0)));
    const double totalB = double(std::accumulate(b.begin(), b.end(), qint64(0)));
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(double(a[i]) / totalA - double(b[i]) / totalB);
    return sum / 2;
}

TEST(Histogram, SolidColoursFallIntoTheirBins) {
    struct Case {
        const char* name;
        QColor colour;
        int red, green, blue, luminance;
    };
    const Case cases[] = {
        {"white", QColor(255, 255, 255), 63, 63, 63, 63},
        {"black", QColor(0, 0, 0), 0, 0, 0, 0},
        {"red", QColor(255, 0, 0), 63, 0, 0, 13},
        {"half-transparent red: alpha ignored", QColor(255, 0, 0, 128), 63, 0, 0, 13},
        {"mid grey", QColor(128, 128, 128), 32, 32, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Histogram histogram = testsupport::waitForTask(Histogram::of(encoded(filled(160, 90, c.colour), "PNG")));
        const qint64 pixels = 160 * 90;
        EXPECT_EQ(histogram.red, allIn(c.red, pixels));
        EXPECT_EQ(histogram.green, allIn(c.green, pixels));
        EXPECT_EQ(histogram.blue, allIn(c.blue, pixels));
        EXPECT_EQ(histogram.luminance, allIn(c.luminance, pixels));
    }
}

TEST(Histogram, EveryPixelOfAPictureAlreadyAtItsWidthIsCounted) {
    QImage noise(Histogram::kDecodeWidth, 107, QImage::Format_RGBA8888);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const Histogram histogram = testsupport::waitForTask(Histogram::of(encoded(noise, "PNG")));
    EXPECT_EQ(histogram, countedByHand(noise));
}

TEST(Histogram, ALargePreviewIsCountedAt160PixelsWideAsOpenCvWouldShrinkIt) {
    cv::Mat small(12, 16, CV_8UC3);
    cv::randu(small, 0, 256);
    cv::Mat picture;
    cv::resize(small, picture, cv::Size(2048, 1536), 0, 0, cv::INTER_CUBIC);
    std::vector<uchar> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", picture, jpeg));
    const Histogram histogram =
        testsupport::waitForTask(Histogram::of(QByteArray(reinterpret_cast<const char*>(jpeg.data()), qsizetype(jpeg.size()))));

    cv::Mat reference;
    cv::resize(cv::imdecode(jpeg, cv::IMREAD_COLOR), reference, cv::Size(160, 120), 0, 0, cv::INTER_AREA);
    cv::cvtColor(reference, reference, cv::COLOR_BGR2RGBA);
    const Histogram expected =
        Histogram::count(QImage(reference.data, reference.cols, reference.rows, int(reference.step), QImage::Format_RGBA8888));
    EXPECT_EQ(std::accumulate(histogram.red.begin(), histogram.red.end(), qint64(0)), 160 * 120);
    for (const auto& [ours, theirs] : {std::pair{&histogram.red, &expected.red}, {&histogram.green, &expected.green},
                                        {&histogram.blue, &expected.blue}, {&histogram.luminance, &expected.luminance}})
        EXPECT_LE(totalVariation(*ours, *theirs), 0.02);
}

TEST(Histogram, BytesThatAreNoPictureFail) {
    EXPECT_THROW(testsupport::waitForTask(Histogram::of(QByteArray("no picture"))), std::runtime_error);
    EXPECT_THROW(testsupport::waitForTask(Histogram::of(QByteArray())), std::runtime_error);
}

// A histogram of a photo in warm light: red to the right, blue to the left, green between.
Histogram warmPhoto() {
    Histogram histogram;
    for (int i = 0; i < Histogram::kBins; ++i) {
        const auto bell = [i](double centre, double width, double height) {
            return qint64(height * std::exp(-(i - centre) * (i - centre) / (2 * width * width)));
        };
        histogram.red[std::size_t(i)] = bell(44, 9, 900);
        histogram.green[std::size_t(i)] = bell(32, 11, 800);
        histogram.blue[std::size_t(i)] = bell(20, 8, 1000);
        histogram.luminance[std::size_t(i)] = bell(34, 12, 850) + (i == 63 ? 3000 : 0);
    }
    return histogram;
}

TEST(HistogramCard, OnEachThemeOverItsCanvas) {
    testsupport::pinScreenshotFonts();
    for (const auto& [brightness, reference] :
         {std::pair{Brightness::light, "app/mobile/screenshots/histogram_card_light.png"},
          std::pair{Brightness::dark, "app/mobile/screenshots/histogram_card_dark.png"}}) {
        SCOPED_TRACE(reference);
        QWidget canvas;
        StudioTheme::install(&canvas, buildTheme(brightness, false));
        canvas.setAutoFillBackground(true);
        canvas.resize(HistogramCard::kWidth + 48, 58 + 48);
        auto* card = new HistogramCard(&canvas);
        card->move(24, 24);
        card->setHistogram(warmPhoto());
        canvas.show();
        EXPECT_TRUE(card->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_TRUE(testsupport::matchesScreenshot(canvas, reference));
    }
}

}  // namespace
