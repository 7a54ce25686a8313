#include "app/engine/cv_io.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/dnn.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/objdetect.hpp>
#include <turbojpeg.h>

#include "app/support/atomic_writer.h"
#include "app/support/regular_file.h"

namespace engine {
namespace {

int parameter(const std::vector<int>& params, int name, int fallback) {
    for (std::size_t i = 0; i + 1 < params.size(); i += 2) {
        if (params[i] == name) return params[i + 1];
    }
    return fallback;
}

bool asksFor444(const std::vector<int>& params) {
    return parameter(params, kJpegSamplingFactor, 0) == kJpegSampling444;
}

std::optional<std::vector<std::uint8_t>> encodeJpeg444(const cv::Mat& image, int quality) {
    if (image.empty() || image.type() != CV_8UC3) return std::nullopt;
    const std::unique_ptr<void, decltype(&tjDestroy)> encoder(tjInitCompress(), tjDestroy);
    if (!encoder) return std::nullopt;
    unsigned char* jpeg = nullptr;
    unsigned long length = 0;
    const int failed = tjCompress2(encoder.get(), image.data, image.cols, int(image.step[0]), image.rows,
                                   TJPF_BGR, &jpeg, &length, TJSAMP_444, std::clamp(quality, 1, 100), 0);
    const std::unique_ptr<unsigned char, decltype(&tjFree)> owned(jpeg, tjFree);
    if (failed != 0) return std::nullopt;
    return std::vector<std::uint8_t>(jpeg, jpeg + length);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readFile(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);  // fails on a folder
    if (error) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes(size);
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (file.bad()) return std::nullopt;
    bytes.resize(std::size_t(file.gcount()));  // a file that shrank meanwhile
    return bytes;
}

cv::Mat decodeImage(std::span<const std::uint8_t> bytes, int flags) {
    if (bytes.empty()) return {};
    const cv::Mat encoded(1, int(bytes.size()), CV_8U, const_cast<std::uint8_t*>(bytes.data()));
    return cv::imdecode(encoded, flags);
}

cv::Mat readImage(const std::string& path, int flags) {
    const auto bytes = readFile(path);
    return bytes ? decodeImage(*bytes, flags) : cv::Mat();
}

std::optional<std::vector<std::uint8_t>> encodeImage(std::string_view extension, const cv::Mat& image,
                                                     const std::vector<int>& params) {
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if ((lower == ".jpg" || lower == ".jpeg") && asksFor444(params)) {
        return encodeJpeg444(image, parameter(params, cv::IMWRITE_JPEG_QUALITY, 95));
    }
    std::vector<std::uint8_t> bytes;
    try {
        if (!cv::imencode(lower, image, bytes, params)) return std::nullopt;
    } catch (const cv::Exception&) {
        return std::nullopt;  // no encoder for the extension, or an image it cannot take
    }
    return bytes;
}

bool writeImage(const std::string& path, const cv::Mat& image, const std::vector<int>& params,
                const PhotoMetadata& metadata) {
    auto bytes = encodeImage(std::filesystem::path(path).extension().string(), image, params);
    if (!bytes) return false;
    if (!metadata.empty()) bytes = metadata.carriedInto(std::move(*bytes), image.size(), path);
    const QByteArrayView view(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    return !atomic_writer::write(path, view).has_value();
}

cv::dnn::Net readOnnx(const std::string& path) {
    const std::string bytes = regular_file::read(path);
    return cv::dnn::readNetFromONNX(bytes.data(), bytes.size());
}

cv::Ptr<cv::FaceDetectorYN> readFaceDetector(const std::string& path, cv::Size inputSize) {
    return cv::FaceDetectorYN::create(path, "", inputSize, 0.75f, 0.3f, 5000, cv::dnn::DNN_BACKEND_DEFAULT,
                                      cv::dnn::DNN_TARGET_CPU);
}

}  // namespace engine
