#pragma once

#include <QRect>
#include <cstdint>
#include <span>
#include <vector>

// The photo windows of a frame picture, as boxes in reading order (rows from the top, each
// row from the left). `rgba` holds straight RGBA, 4 bytes a pixel, row by row. A picture with
// more than 1000 clear pixels (alpha below 16) has clear windows, which may touch its edge;
// one with fewer counts as opaque and its windows are near-white areas (alpha from 240, red,
// green and blue from 250) that do not touch the edge. A window is a 4-connected region of
// more than 1.5 % of the picture. Bytes too few for the size give no windows.
std::vector<QRect> detectFrameSlots(std::span<const std::uint8_t> rgba, int width, int height);
