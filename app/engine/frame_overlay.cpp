#include "app/engine/frame_overlay.h"

#include "app/engine/finish.h"
#include "app/engine/overlay_image.h"
#include "app/l10n/tr.h"

namespace {

constexpr int kNoWatermarkPosition = 8;

}  // namespace

FrameOverlay::FrameOverlay(std::vector<std::uint8_t> frame, std::optional<Watermark> watermark)
    : Watermark(watermark ? *watermark : Watermark({}, kNoWatermarkPosition, 0, 0)),
      frame_(std::move(frame)),
      watermark_(std::move(watermark)) {}

void FrameOverlay::apply(cv::Mat& image) const {
    if (image.empty() || image.type() != CV_8UC3) return;
    engine::drawOrDescribe(
        [&] { Finish::drawFrame(image, engine::requireOverlay(frame_)); },
        [](const QString& error) {
            return l10n::tr("The frame image cannot be used: {error}", {{"error", error}});
        });
    if (watermark_) watermark_->apply(image);
}
