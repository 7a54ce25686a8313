#pragma once

#include <QRectF>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <vector>

#include "app/engine/slot_tilt.h"
#include "app/engine/strip_layout.h"

// Prints of a designed frame with photo slots: the photos under the frame picture, which
// is left out over slots it covers with opaque placeholders, and the caption on top.
namespace slot_frame_print {

// The largest print composed, in pixels.
inline constexpr double kMaxPrintPixels = 50'000'000;

// The JPEG (quality 97) of the print: a frame under 3600 pixels on its longer side is
// enlarged to 3600, a larger one keeps its size. Photos fill the slots in shot order and
// repeat from the first; `tilts` runs beside `slotRects` and may be shorter. Throws
// booth_strip::ArgumentError "No photos", "The frame's size cannot be printed (…)" for a
// size below 1 or a print above kMaxPrintPixels, the file and decoder errors of the photos
// and the frame, "Could not render the print" and "Could not encode the strip".
QCoro::Task<std::vector<std::uint8_t>> composeSlotFrame(std::filesystem::path framePath, int width, int height,
                                                        std::vector<std::filesystem::path> imagePaths,
                                                        std::vector<QRectF> slotRects, std::optional<FrameText> text,
                                                        std::vector<std::optional<SlotTilt>> tilts = {});

// The indices of the rectangles that the RGBA image (4 bytes a pixel, row by row) covers
// with opaque pixels: at least 130 of 144 points sampled over each one's middle 80 % have
// an alpha above 200.
std::vector<int> solidSlots(const std::uint8_t* rgba, int width, int height, const std::vector<QRectF>& rects);

// `solidSlots` of the frame file decoded at most 480 pixels wide, cached by the file's path,
// modification time and slots; callers asking at once share one computation. Never fails:
// any failure gives the empty set. UI thread only.
QCoro::Task<std::set<int>> solidSlotsOf(std::filesystem::path framePath, int width, int height,
                                        std::vector<QRectF> slotRects);

}  // namespace slot_frame_print
