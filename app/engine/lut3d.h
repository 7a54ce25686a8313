#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A 3D colour lookup table: the system's only one. Read from a .cube file or from the look
// file (.ovlut), baked from a colour function, written to the look file, and applied to an
// 8-bit BGR image by tetrahedral interpolation. Immutable once built.
class Lut3d {
public:
    // Inputs red, green, blue in 0..1; the output triple in the same order.
    using ColorFunction = std::function<std::array<double, 3>(double r, double g, double b)>;

    // `data`: size³ (R, G, B) triples, 0..65535; the red index runs fastest, then green, then
    // blue. Throws std::invalid_argument when the count does not match the size.
    Lut3d(int size, std::vector<std::uint16_t> data);

    // Sample points per axis.
    int size() const { return size_; }
    const std::vector<std::uint16_t>& data() const { return data_; }

    // The table of the file at `path`, read afresh. Null when no file exists there; a file
    // that cannot be read or parsed throws. ".cube" (any case) is read as a .cube text,
    // anything else as a look file.
    static std::shared_ptr<const Lut3d> load(const std::string& path);

    // Throws std::runtime_error with a short message for a text that is no 3D colour table.
    static Lut3d parseCube(std::string_view text);
    // Reads a look file; throws std::runtime_error for data that is no complete look file.
    // Bytes after the table are ignored.
    static Lut3d decode(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> encode() const;
    // A 33-point table sampling `function`; results are clamped to 0..1, NaN taken as 1.
    static Lut3d generate(const ColorFunction& function);

    // Blends the table's colours into `image` (CV_8UC3, changed in place) at `strength`:
    // nothing at 0 or below, fully from 1 (larger values act as 1).
    void applyInPlace(cv::Mat& image, double strength) const;

private:
    struct Interpolation;
    // The entry of an output fraction: clamped to 0..1, NaN as 1, scaled to 0..65535.
    static std::uint16_t _entryOf(double fraction);
    // `entries`: the table's entries, as they are or as doubles.
    template <typename Entry>
    static void _applyTo(std::uint8_t* bytes, std::size_t length, const Entry* entries,
                         const Interpolation& table, double strength);

    int size_;
    std::vector<std::uint16_t> data_;
};

// The 6 most recently used look tables of one background worker, kept for the worker's life
// and never shared with another thread.
class LookCache {
public:
    // The table of the file at `path` from the cache, else `Lut3d::load` and cached. A file
    // that cannot be read or parsed throws and nothing is cached. A cached table stays while
    // its file changes on disk.
    std::shared_ptr<const Lut3d> load(const std::string& path);

private:
    struct Entry {
        std::string path;
        std::shared_ptr<const Lut3d> table;
    };
    // Least recently used first.
    std::vector<Entry> entries_;
};
