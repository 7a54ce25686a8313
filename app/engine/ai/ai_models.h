#pragma once

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/objdetect.hpp>
#include <optional>
#include <string>

// The AI networks of one background worker, read from its models folder: the person
// segmenter at construction, the face detector at the first detection and the inpainter at
// the first erase, so a damaged eraser model fails only erasing. Used by one thread, one
// call at a time: each detection sets the detector's input size anew.
class AiModels {
public:
    // Throws the reader's error when "selfie_multiclass.onnx" is missing or damaged.
    explicit AiModels(const std::string& folder);
    AiModels(const AiModels&) = delete;
    AiModels& operator=(const AiModels&) = delete;

    cv::dnn::Net& segmenter() { return segmenter_; }
    // Read on the first call; throws while "migan_512.onnx" cannot be read.
    cv::dnn::Net& inpainter();
    // The detector for pictures of `size`, read from "yunet.onnx" on the first call; throws
    // while it cannot be read.
    cv::FaceDetectorYN& faceDetector(cv::Size size);

private:
    cv::dnn::Net segmenter_;
    std::string inpainterPath_;
    std::optional<cv::dnn::Net> inpainter_;
    std::string detectorPath_;
    cv::Ptr<cv::FaceDetectorYN> detector_;
};
