#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

class LightroomPreset;

namespace lightroom {
using Rgb = std::array<double, 3>;
// 3 x 3, row-major.
using Matrix3 = std::array<double, 9>;
// The mixer's colour bands, in the order Red, Orange, Yellow, Green, Aqua, Blue, Purple, Magenta.
using BandValues = std::array<double, 8>;
}  // namespace lightroom

// A tone curve through its points (x ascending, both 0..1, at least two): a natural cubic
// spline, its tangents solved once.
class Spline {
public:
    Spline(std::vector<double> xs, std::vector<double> ys);

    const std::vector<double>& xs() const { return xs_; }
    const std::vector<double>& ys() const { return ys_; }
    const std::vector<double>& tangents() const { return tangents_; }
    // The curve at x, flat beyond its ends, clamped to 0..1.
    double at(double x) const;

private:
    static std::vector<double> _solve(const std::vector<double>& xs, const std::vector<double>& ys);

    std::vector<double> xs_;
    std::vector<double> ys_;
    std::vector<double> tangents_;
};

// One tint of colour grading or split toning, weighted by the luminance of the colour it tints.
struct Grade {
    double hue;  // degrees
    double sat;
    double lum;
    std::function<double(double luminance)> weight;
    // The fully saturated colour of `hue` and its luminance.
    lightroom::Rgb tint;
    double tintLuminance;
};

// The colour function of one preset's colour and tone settings: sRGB in, sRGB out. Everything
// that depends only on the preset is prepared in the constructor, so `apply`, which a bake
// calls 35,937 times, only computes.
class Pipeline {
public:
    explicit Pipeline(const LightroomPreset& preset);

    // Inputs and outputs sRGB-encoded, 0..1.
    lightroom::Rgb apply(double r, double g, double b) const;

    // Multipliers of linear sRGB values.
    const lightroom::Rgb& whiteBalance() const { return _wb; }
    double exposure() const { return _ev; }
    const lightroom::Matrix3& calibration() const { return _calibration; }
    // The basic tone curve at i/1024, i = 0..1024.
    const std::vector<double>& toneTable() const { return _toneTable; }
    const std::optional<Spline>& master() const { return _master; }
    const std::optional<Spline>& red() const { return _red; }
    const std::optional<Spline>& green() const { return _green; }
    const std::optional<Spline>& blue() const { return _blue; }
    const std::vector<Grade>& grading() const { return _grading; }

private:
    // The mixer's settings of one preset, by band.
    struct Mixer {
        bool grayscale;
        lightroom::BandValues gray, hue, saturation, luminance;
        double saturationAmount, vibrance;
    };

    lightroom::Rgb _hsl(const lightroom::Rgb& v) const;
    lightroom::Rgb _grade(const lightroom::Rgb& v) const;

    lightroom::Rgb _wb;
    double _ev;
    lightroom::Matrix3 _calibration;
    std::vector<double> _toneTable;
    std::optional<Spline> _master, _red, _green, _blue;
    std::vector<Grade> _grading;
    double _dehaze;
    Mixer _mixer;
};
