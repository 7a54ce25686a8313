#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/dnn/version.hpp>

#include "app/engine/photo_metadata.h"

namespace cv {
class FaceDetectorYN;
namespace dnn {
CV__DNN_INLINE_NS_BEGIN
class Net;
CV__DNN_INLINE_NS_END
}  // namespace dnn
}  // namespace cv

// Image and network files of the engine. Files are read into memory and decoded from there,
// and images are encoded in memory and then written as bytes: no path is handed to OpenCV,
// except the face detector's (OpenCV 4.6 makes it from a file only).
namespace engine {

// OpenCV 4.6 cannot ask its JPEG encoder for a chroma sampling; this parameter (numbered as
// later OpenCV releases number IMWRITE_JPEG_SAMPLING_FACTOR) asks `encodeImage` for one.
// Only kJpegSampling444, no subsampling, is known; the encoding then goes through
// libjpeg-turbo with the parameter list's IMWRITE_JPEG_QUALITY (95 when absent).
inline constexpr int kJpegSamplingFactor = 7;
inline constexpr int kJpegSampling444 = 0x111111;

// The whole content of the file, or none when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path);

// `imdecode` of the bytes; empty when they do not decode.
cv::Mat decodeImage(std::span<const std::uint8_t> bytes, int flags);
// The file decoded with `flags`; empty when it cannot be read or does not decode.
cv::Mat readImage(const std::string& path, int flags);

// The image encoded by the extension (".jpg", ".png", ...) with OpenCV's parameter list;
// none when it cannot be encoded.
std::optional<std::vector<std::uint8_t>> encodeImage(std::string_view extension, const cv::Mat& image,
                                                     const std::vector<int>& params = {});
// Encodes by the path's extension, carries `metadata` into the bytes and writes the file
// through the atomic writer; false when encoding or writing failed.
bool writeImage(const std::string& path, const cv::Mat& image, const std::vector<int>& params = {},
                const PhotoMetadata& metadata = {});

// The ONNX network in the file, made from its bytes. Throws regular_file::ReadError when the
// file cannot be read, and OpenCV's error when it holds no network OpenCV can run.
cv::dnn::Net readOnnx(const std::string& path);
// OpenCV's YuNet face detector from the ONNX file, for pictures of `inputSize`: score
// threshold 0.75, non-maximum suppression 0.3, top 5000, default backend, CPU. Throws
// OpenCV's error when the file is missing or holds no such detector.
cv::Ptr<cv::FaceDetectorYN> readFaceDetector(const std::string& path, cv::Size inputSize);

}  // namespace engine
