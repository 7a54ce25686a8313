#include "app/engine/overlay_image.h"

#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "app/engine/cv_io.h"
#include "app/l10n/tr.h"

namespace engine {
namespace {

cv::Mat decodedUnchanged(std::span<const std::uint8_t> bytes) {
    return decodeImage(bytes, cv::IMREAD_UNCHANGED);
}

std::runtime_error unusable(const QString& why) { return std::runtime_error(why.toStdString()); }

}  // namespace

cv::Mat decodeOverlay(std::span<const std::uint8_t> bytes) {
    cv::Mat image = decodedUnchanged(bytes);
    return image.type() == CV_8UC4 ? image : cv::Mat();
}

cv::Mat requireOverlay(std::span<const std::uint8_t> bytes) {
    cv::Mat image = decodedUnchanged(bytes);
    if (image.empty()) throw unusable(l10n::tr("The image cannot be decoded"));
    if (image.depth() != CV_8U)
        throw unusable(l10n::tr("The image has more than 8 bits per channel"));
    if (image.channels() != 4) throw unusable(l10n::tr("The image has no alpha channel"));
    return image;
}

}  // namespace engine
