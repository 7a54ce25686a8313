#pragma once

#include <QByteArray>
#include <QColorSpace>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <cstdint>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <string>
#include <vector>

// Shots carrying a camera's metadata, written with exiv2 itself, and what exiv2 and exiftool
// read back from the copies made of them.
namespace metadatatest {

inline std::vector<std::uint8_t> encoded(const char* extension, const cv::Mat& image) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(extension, image, bytes);
    return bytes;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The tags a camera writes that every copy keeps, with the values the fixture gives them:
// exiv2's key and value, and exiftool's name and value (-n) for the same tag.
struct Tag {
    const char* key;
    const char* value;
    const char* exiftoolName;
    const char* exiftoolValue;
};

inline const std::vector<Tag>& cameraTags() {
    static const std::vector<Tag> tags = {
        {"Exif.Image.Make", "Studio Optics", "Make", "Studio Optics"},
        {"Exif.Image.Model", "SO-1 Mark II", "Model", "SO-1 Mark II"},
        {"Exif.Photo.DateTimeOriginal", "2024:05:17 14:03:22", "DateTimeOriginal", "2024:05:17 14:03:22"},
        {"Exif.Photo.LensModel", "35mm F1.4", "LensModel", "35mm F1.4"},
        {"Exif.Photo.ExposureTime", "1/125", "ExposureTime", "0.008"},
        {"Exif.Photo.FNumber", "14/10", "FNumber", "1.4"},
        {"Exif.Photo.ISOSpeedRatings", "400", "ISO", "400"},
        {"Exif.GPSInfo.GPSLatitudeRef", "N", "GPSLatitudeRef", "N"},
        {"Exif.GPSInfo.GPSLatitude", "21/1 1/1 30/1", "GPSLatitude", "21.025"},
        {"Exif.GPSInfo.GPSLongitudeRef", "E", "GPSLongitudeRef", "E"},
        {"Exif.GPSInfo.GPSLongitude", "105/1 51/1 0/1", "GPSLongitude", "105.85"},
        {"Iptc.Application2.Byline", "Linh Tran", "By-line", "Linh Tran"},
        {"Xmp.dc.title", "lang=\"x-default\" Wedding", "Title", "Wedding"},
    };
    return tags;
}

// A wide-gamut camera's profile, as Adobe RGB shots carry it.
inline std::vector<std::uint8_t> adobeRgbProfile() {
    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    return std::vector<std::uint8_t>(icc.begin(), icc.end());
}

// `bytes` with metadata set by `fill` on exiv2's image of them, as exiv2 writes it.
template <typename Fill>
std::vector<std::uint8_t> withMetadata(const std::vector<std::uint8_t>& bytes, Fill fill) {
    auto image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    image->readMetadata();
    fill(*image);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const Exiv2::DataBuf written = io.read(long(io.size()));
    return std::vector<std::uint8_t>(written.pData_, written.pData_ + written.size_);
}

// Every camera tag, an XMP orientation, the profile and the camera's own orientation tag
// (`orientation`) on `bytes`; with a thumbnail of the shot in IFD1.
inline std::vector<std::uint8_t> asCameraShot(const std::vector<std::uint8_t>& bytes, int orientation) {
    return withMetadata(bytes, [&](Exiv2::Image& image) {
        Exiv2::ExifData exif;
        Exiv2::IptcData iptc;
        Exiv2::XmpData xmp;
        for (const Tag& tag : cameraTags()) {
            const std::string key = tag.key;
            if (key.rfind("Exif.", 0) == 0)
                exif[key] = tag.value;
            else if (key.rfind("Iptc.", 0) == 0)
                iptc[key] = tag.value;
            else
                xmp[key] = tag.value;
        }
        exif["Exif.Image.Orientation"] = std::uint16_t(orientation);
        xmp["Xmp.tiff.Orientation"] = std::to_string(orientation);
        const std::vector<std::uint8_t> thumbnail = encoded(".jpg", cv::Mat(12, 16, CV_8UC3, cv::Scalar(40, 90, 200)));
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumbnail.data(), long(thumbnail.size()));
        image.setExifData(exif);
        image.setIptcData(iptc);
        image.setXmpData(xmp);
        std::vector<std::uint8_t> icc = adobeRgbProfile();
        Exiv2::DataBuf profile(icc.data(), long(icc.size()));
        image.setIccProfile(profile);
    });
}

// A camera's JPEG of `stored` pixels tagged with `orientation`.
inline void writeCameraShot(const std::filesystem::path& file, const cv::Mat& stored, int orientation) {
    writeFile(file, asCameraShot(encoded(".jpg", stored), orientation));
}

// A JPEG whose Exif block is cut short inside its first directory, its offsets pointing past
// the end, as a card pulled out mid-write leaves it.
inline void writeDamagedExif(const std::filesystem::path& file, const cv::Mat& image) {
    const std::vector<std::uint8_t> jpeg = encoded(".jpg", image);
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                                      0x40, 0x00,                                     // 64 entries claimed
                                      0x0F, 0x01, 2, 0, 0xFF, 0xFF, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F};  // Make, far away
    const std::size_t length = app1.size() - 2;
    app1[2] = std::uint8_t(length >> 8);
    app1[3] = std::uint8_t(length & 0xFF);
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    writeFile(file, out);
}

// A TIFF shot, as RAW files are, whose Exif holds a maker note too big for any JPEG segment.
inline void writeBigMakerNote(const std::filesystem::path& file, const cv::Mat& image) {
    writeFile(file, withMetadata(encoded(".tiff", image), [](Exiv2::Image& shot) {
        Exiv2::ExifData exif = shot.exifData();
        exif["Exif.Image.Make"] = "Studio Optics";
        exif["Exif.Photo.DateTimeOriginal"] = "2024:05:17 14:03:22";
        Exiv2::DataValue note(Exiv2::undefined);
        const std::vector<Exiv2::byte> bytes(90'000, 0x5A);
        note.read(bytes.data(), long(bytes.size()));
        exif["Exif.Photo.MakerNote"] = note;
        shot.setExifData(exif);
    }));
}

// What exiv2 reads back from a file.
struct ReadBack {
    std::map<std::string, std::string> values;  // every Exif, IPTC and XMP key with its value
    std::vector<std::uint8_t> icc;
    bool thumbnail = false;

    std::optional<std::string> operator[](const std::string& key) const {
        const auto at = values.find(key);
        return at == values.end() ? std::nullopt : std::optional(at->second);
    }
};

inline ReadBack readBack(const std::vector<std::uint8_t>& bytes) {
    auto image = Exiv2::ImageFactory::open(bytes.data(), long(bytes.size()));
    image->readMetadata();
    ReadBack back;
    for (const auto& datum : image->exifData()) back.values[datum.key()] = datum.toString();
    for (const auto& datum : image->iptcData()) back.values[datum.key()] = datum.toString();
    for (const auto& datum : image->xmpData()) back.values[datum.key()] = datum.toString();
    if (image->iccProfileDefined())
        back.icc.assign(image->iccProfile()->pData_, image->iccProfile()->pData_ + image->iccProfile()->size_);
    back.thumbnail = Exiv2::ExifThumbC(image->exifData()).copy().size_ > 0;
    return back;
}

inline ReadBack readBack(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return readBack(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

// exiftool's tags of the file (numbers as numbers), or none when exiftool is not installed.
inline std::optional<QJsonObject> exiftool(const std::filesystem::path& file) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-a"), QStringLiteral("-G1"),
                            QString::fromStdString(file.string())});
    process.waitForFinished(60000);
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array().at(0).toObject();
}

// exiftool's ICC profile of the file, byte for byte.
inline std::vector<std::uint8_t> exiftoolProfile(const std::filesystem::path& file) {
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("exiftool")),
                  {QStringLiteral("-b"), QStringLiteral("-ICC_Profile"), QString::fromStdString(file.string())});
    process.waitForFinished(60000);
    const QByteArray bytes = process.readAllStandardOutput();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

inline QString exiftoolText(const QJsonValue& value) {
    return value.isString() ? value.toString() : QString::number(value.toDouble());
}

// exiftool's value of the tag `name` in whatever group holds it.
inline std::optional<QString> exiftoolValue(const QJsonObject& tags, const QString& name) {
    for (auto at = tags.begin(); at != tags.end(); ++at)
        if (at.key().endsWith(QLatin1Char(':') + name)) return exiftoolText(at.value());
    return std::nullopt;
}

// The copy at `file`, `width` x `height` pixels, carries the camera shot's metadata upright,
// without its thumbnail, its profile byte for byte; read by exiv2 and, where installed, by
// exiftool.
inline void expectCarried(const std::filesystem::path& file, int width, int height) {
    const ReadBack back = readBack(file);
    for (const Tag& tag : cameraTags()) EXPECT_EQ(back[tag.key], std::optional<std::string>(tag.value)) << tag.key;
    using Text = std::optional<std::string>;
    EXPECT_EQ(back["Exif.Image.Orientation"], Text("1"));
    EXPECT_EQ(back["Xmp.tiff.Orientation"], Text("1"));
    EXPECT_EQ(back["Exif.Photo.PixelXDimension"], Text(std::to_string(width)));
    EXPECT_EQ(back["Exif.Photo.PixelYDimension"], Text(std::to_string(height)));
    EXPECT_FALSE(back.thumbnail);
    EXPECT_TRUE(back.icc == adobeRgbProfile()) << "profile of " << back.icc.size() << " bytes";

    const std::optional<QJsonObject> tags = exiftool(file);
    if (!tags) return;
    for (const Tag& tag : cameraTags())
        EXPECT_EQ(exiftoolValue(*tags, QLatin1String(tag.exiftoolName)), QString::fromUtf8(tag.exiftoolValue))
            << tag.exiftoolName;
    EXPECT_EQ(tags->value(QStringLiteral("IFD0:Orientation")).toInt(), 1);
    EXPECT_EQ(tags->value(QStringLiteral("XMP-tiff:Orientation")).toInt(), 1);
    for (const QString& key : tags->keys()) EXPECT_FALSE(key.startsWith(QStringLiteral("IFD1:"))) << key.toStdString();
    EXPECT_TRUE(exiftoolProfile(file) == adobeRgbProfile());
}

}  // namespace metadatatest
