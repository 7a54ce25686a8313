#include "app/engine/ai/ai_models.h"

#include "app/engine/cv_io.h"

AiModels::AiModels(const std::string& folder)
    : segmenter_(engine::readOnnx(folder + "/selfie_multiclass.onnx")),
      inpainterPath_(folder + "/migan_512.onnx"),
      detectorPath_(folder + "/yunet.onnx") {}

cv::dnn::Net& AiModels::inpainter() {
    if (!inpainter_) inpainter_ = engine::readOnnx(inpainterPath_);
    return *inpainter_;
}

cv::FaceDetectorYN& AiModels::faceDetector(cv::Size size) {
    if (!detector_) detector_ = engine::readFaceDetector(detectorPath_, size);
    detector_->setInputSize(size);
    return *detector_;
}
