#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>
#include <stdexcept>

#include "app/engine/editor_engine.h"
#include "app/models/adjustments.h"

// An edit read from any JSON renders a small image or fails with a message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::ordered_json::parse(data, data + size, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return 0;
    try {
        // A look names a file; the input must not make the render read the machine's files.
        const Adjustments adjustments = Adjustments::fromJson(json).copyWith({.lut = std::string()});
        cv::Mat image(12, 16, CV_8UC3);
        cv::randu(image, 0, 256);
        EditorEngine::apply(image, adjustments);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
