#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

// Image files the output tests write, and what ImageMagick's identify reads back from them.
namespace outputtest {

inline const cv::Scalar kRed(0, 0, 255), kGreen(0, 255, 0), kBlue(255, 0, 0), kWhite(255, 255, 255);

// Red top left, green top right, blue bottom left, white bottom right (BGR).
inline cv::Mat quadrants(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    const int midX = width / 2, midY = height / 2;
    image(cv::Rect(0, 0, midX, midY)).setTo(kRed);
    image(cv::Rect(midX, 0, width - midX, midY)).setTo(kGreen);
    image(cv::Rect(0, midY, midX, height - midY)).setTo(kBlue);
    image(cv::Rect(midX, midY, width - midX, height - midY)).setTo(kWhite);
    return image;
}

// The JPEG with an EXIF block that holds only the orientation tag, right after its start marker.
inline std::vector<std::uint8_t> withOrientation(const std::vector<std::uint8_t>& jpeg, int orientation) {
    const std::vector<std::uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0,       // header, first IFD at 8
                                            1, 0,                              // one entry
                                            0x12, 0x01, 3, 0, 1, 0, 0, 0,      // orientation, SHORT, 1
                                            std::uint8_t(orientation), 0, 0, 0,  // its value
                                            0, 0, 0, 0};                       // no next IFD
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    const std::size_t length = app1.size() - 2;
    app1[2] = std::uint8_t(length >> 8);
    app1[3] = std::uint8_t(length & 0xFF);
    std::vector<std::uint8_t> out;
    out.reserve(jpeg.size() + app1.size());
    out.push_back(jpeg[0]);
    out.push_back(jpeg[1]);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A JPEG of quality 95; with an orientation, tagged so.
inline void writeJpeg(const std::filesystem::path& file, const cv::Mat& image, int orientation = 0) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, 95});
    writeBytes(file, orientation ? withOrientation(bytes, orientation) : bytes);
}

// A 6000 x 4000 photo of quadrants stored turned, as a camera held upright stores it: 4000 x
// 6000 pixels tagged with orientation 6 (turn 90 degrees clockwise to show).
inline void writeTurnedPhoto(const std::filesystem::path& file) {
    cv::Mat stored;
    cv::rotate(quadrants(6000, 4000), stored, cv::ROTATE_90_COUNTERCLOCKWISE);
    writeJpeg(file, stored, 6);
}

// A JPEG cut off inside its tables, as a copy pulled from a card too early leaves it.
inline void writeTruncatedJpeg(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", quadrants(600, 400), bytes);
    bytes.resize(200);
    writeBytes(file, bytes);
}

struct Identified {
    int width = 0;
    int height = 0;
    int quality = 0;
    QString sampling;     // such as "1x1,1x1,1x1"
    QString orientation;  // "Undefined" without the tag
};

inline Identified identify(const std::filesystem::path& file) {
    QProcess process;
    process.start(QStringLiteral("identify"),
                  {QStringLiteral("-format"), QStringLiteral("%w %h %Q %[jpeg:sampling-factor] %[orientation]"),
                   QString::fromStdString(file.string())});
    process.waitForFinished(60000);
    const QStringList parts = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() < 5) return {};
    return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3], parts[4].trimmed()};
}

// The BGR colour at a fraction of the decoded file's width and height.
inline cv::Vec3b colourAt(const std::filesystem::path& file, double x, double y) {
    const cv::Mat image = cv::imread(file.string(), cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
    return image.at<cv::Vec3b>(int(y * image.rows), int(x * image.cols));
}

}  // namespace outputtest
