#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The printer settings a job prints with: what CUPS needs to print one sheet the way it was
// chosen. On the print channel they travel as "devmode" bytes, the UTF-8 JSON object
//   {"printer", "media" (PWG name), "width", "height" (hundredths of a millimetre),
//    "orientation" ("portrait" or "landscape"), "resolution" (dpi), "colorMode", "copies"}
// which the application keeps and sends back without looking inside.
struct PrintSettings {
    std::string printer;
    std::string media;
    int width = 0;   // the paper's shorter side as CUPS lists it, hundredths of a millimetre
    int height = 0;  // its other side
    bool landscape = false;
    int resolution = 0;
    std::string colorMode;
    // Always 1: every copy is a sheet of its own in the document.
    int copies = 1;

    bool operator==(const PrintSettings&) const = default;
};

using DevMode = std::vector<uint8_t>;

DevMode DevModeBytes(const PrintSettings& settings);

// The settings in `bytes`, or nothing when they are not that JSON object with those types
// (strings, integers). Whether the values suit a printer is the printer's question.
std::optional<PrintSettings> ParseDevMode(const DevMode& bytes);

}  // namespace host
