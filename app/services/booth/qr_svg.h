#pragma once

#include <optional>
#include <string>
#include <vector>

// The modules of a QR code: `width` per side, row by row.
struct QrModules {
    int width = 0;
    std::vector<bool> dark;

    bool isDark(int row, int column) const { return dark[std::size_t(row) * width + column]; }
};

// The QR code of `text` (error correction M, the smallest version that holds it); none when
// the text is too long for any QR code.
std::optional<QrModules> qrModules(const std::string& text);

// `modules` as an SVG document: a white square with a quiet zone of `quietZone` modules on
// every side, one black unit square per dark module.
std::string qrSvg(const QrModules& modules, int quietZone);

// The QR code of `text` as an SVG document with a quiet zone of 4 modules.
// Throws std::runtime_error when the text is too long for any QR code.
std::string qrSvg(const std::string& text);
