#pragma once

#include <string>

// The QR code of `text` (error correction M, the smallest version that holds it) as an SVG
// document: a white square with a quiet zone of 4 modules, one unit square per dark module.
// Throws std::runtime_error when the text is too long for any QR code.
std::string qrSvg(const std::string& text);
