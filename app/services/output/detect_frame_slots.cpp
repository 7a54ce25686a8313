#include "app/services/output/detect_frame_slots.h"

#include <algorithm>

namespace {

constexpr std::size_t kClearLimit = 1000;

struct Region {
    int minX, minY, maxX, maxY;
    std::size_t pixels = 0;
    bool touchesEdge = false;
};

bool isOpaque(std::span<const std::uint8_t> rgba, std::size_t pixels) {
    std::size_t clear = 0;
    for (std::size_t i = 0; i < pixels; ++i)
        if (rgba[i * 4 + 3] < 16 && ++clear > kClearLimit) return false;
    return true;
}

// The candidate pixels' regions grown over 4-connected neighbours with an explicit stack.
std::vector<Region> _regions(const std::vector<std::uint8_t>& candidate, int width, int height) {
    std::vector<std::uint8_t> visited(candidate.size(), 0);
    std::vector<std::size_t> stack;
    std::vector<Region> regions;
    for (std::size_t start = 0; start < candidate.size(); ++start) {
        if (!candidate[start] || visited[start]) continue;
        Region region{width, height, -1, -1};
        visited[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const std::size_t at = stack.back();
            stack.pop_back();
            const int x = int(at % std::size_t(width));
            const int y = int(at / std::size_t(width));
            region.minX = std::min(region.minX, x);
            region.maxX = std::max(region.maxX, x);
            region.minY = std::min(region.minY, y);
            region.maxY = std::max(region.maxY, y);
            ++region.pixels;
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1) region.touchesEdge = true;
            const auto visit = [&](std::size_t next) {
                if (candidate[next] && !visited[next]) {
                    visited[next] = 1;
                    stack.push_back(next);
                }
            };
            if (x > 0) visit(at - 1);
            if (x < width - 1) visit(at + 1);
            if (y > 0) visit(at - std::size_t(width));
            if (y < height - 1) visit(at + std::size_t(width));
        }
        regions.push_back(region);
    }
    return regions;
}

// Rows of boxes whose middles lie within the row's first box, each row from the left.
std::vector<QRect> _sortSlots(std::vector<QRect> boxes) {
    std::stable_sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    std::vector<QRect> sorted;
    std::size_t next = 0;
    while (next < boxes.size()) {
        const QRect& first = boxes[next];
        std::size_t end = next + 1;
        while (end < boxes.size()) {
            const double middle = boxes[end].y() + boxes[end].height() / 2.0;
            if (middle < first.y() || middle > first.y() + first.height()) break;
            ++end;
        }
        std::vector<QRect> row(boxes.begin() + std::ptrdiff_t(next), boxes.begin() + std::ptrdiff_t(end));
        std::stable_sort(row.begin(), row.end(), [](const QRect& a, const QRect& b) { return a.x() < b.x(); });
        sorted.insert(sorted.end(), row.begin(), row.end());
        next = end;
    }
    return sorted;
}

}  // namespace

std::vector<QRect> detectFrameSlots(std::span<const std::uint8_t> rgba, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (rgba.size() / 4 < pixels) return {};
    const bool opaque = isOpaque(rgba, pixels);
    std::vector<std::uint8_t> candidate(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = rgba.data() + i * 4;
        candidate[i] = opaque ? (p[3] >= 240 && p[0] >= 250 && p[1] >= 250 && p[2] >= 250) : p[3] < 16;
    }
    const double least = 0.015 * double(pixels);
    std::vector<QRect> windows;
    for (const Region& region : _regions(candidate, width, height)) {
        if (double(region.pixels) <= least || (opaque && region.touchesEdge)) continue;
        windows.emplace_back(region.minX, region.minY, region.maxX - region.minX + 1, region.maxY - region.minY + 1);
    }
    return _sortSlots(std::move(windows));
}
