#include "app/services/camera/video_input.h"

#include <array>

namespace {

// Words in the names capture cards give themselves, tried in this order for each input.
constexpr std::array<const char*, 11> kCaptureCardWords = {
    "cam link", "camlink", "capture", "hdmi", "elgato", "avermedia",
    "magewell", "ezcap", "ugreen", "ms2109", "video grabber"};

bool looksLikeCaptureCard(const VideoInput& input) {
    const QString name = input.name.toLower();
    for (const char* word : kCaptureCardWords) {
        if (name.contains(QLatin1String(word))) return true;
    }
    return false;
}

}  // namespace

QString VideoInput::toString() const { return QStringLiteral("VideoInput(") + name + QLatin1Char(')'); }

std::optional<VideoInput> pickHdmiInput(const std::vector<VideoInput>& inputs, const QString& choice) {
    if (choice == QLatin1String("off")) return std::nullopt;
    const bool automatic = choice == QLatin1String("auto");
    for (const VideoInput& input : inputs) {
        if (automatic ? looksLikeCaptureCard(input) : input.id == choice) return input;
    }
    return std::nullopt;
}
