/*
 * Turns a preset's colour and tone settings into a function from one sRGB colour to another. The
 * `Pipeline` constructor reads the settings once through `PresetSettingsReader` and reduces them
 * to gains, a matrix, a 1025-entry tone table, optional splines and a list of `Grade`s. `apply`
 * then runs a colour through these in a fixed order: gains and dehaze on linear sRGB, calibration
 * in linear ProPhoto, then tone, curves, `_hsl` and `_grade` on gamma-encoded ProPhoto, and back
 * to sRGB. Each stage expects the encoding the one before leaves, so stages can't be swapped
 * freely. `apply` changes no member.
 */
#include "app/engine/lightroom_pipeline.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/engine/lightroom_preset.h"

using lightroom::BandValues;
using lightroom::Matrix3;
using lightroom::Rgb;

namespace {

// Mired of 5500 K, the neutral white balance.
constexpr double kNeutralMired = 181.8181818181818;

// These names complete the setting names that `bands` looks up, and their order is that of
// `kBandCentres` and `BandValues`; a misspelt one would silently read as 0.
const std::array<const char*, 8> kBandNames = {"Red", "Orange", "Yellow", "Green", "Aqua", "Blue", "Purple", "Magenta"};
// Hues in degrees, unevenly spaced. `_bandWeights` needs them ascending and starting at 0, because
// it closes the circle at 360.
constexpr std::array<double, 8> kBandCentres = {0, 30, 60, 120, 180, 240, 270, 300};

// Clamps; a value that is not a number becomes the upper bound.
double clamp(double x, double low, double high) { return std::isnan(x) ? high : std::clamp(x, low, high); }

// x mod m, never negative.
double positiveMod(double x, double m) {
    const double r = std::fmod(x, m);
    // Adding m to a tiny negative remainder can round to m itself, so callers must cope with a
    // result equal to m.
    return r < 0 ? r + m : r;
}

double luminance(const Rgb& v) { return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }

double _toLinear(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

// Clamps first, so anything outside 0..1 is clipped here and `pow` doesn't see a negative base.
double _toGamma(double x) {
    x = clamp(x, 0, 1);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 0.4166666666666667) - 0.055;
}

Rgb _mul(const Matrix3& m, const Rgb& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// Applied to a colour, the product a * b acts as b first and then a.
Matrix3 _mulM(const Matrix3& a, const Matrix3& b) {
    Matrix3 product{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k) product[row * 3 + column] += a[row * 3 + k] * b[k * 3 + column];
    return product;
}

// The adjugate divided by the determinant. The matrix must be invertible: a zero determinant would
// fill the result with infinities or NaN.
Matrix3 _inverse(const Matrix3& m) {
    const auto [a, b, c, d, e, f, g, h, i] = m;
    const double t = e * i - f * h;
    const double u = d * h - e * g;
    const double det = a * t - (d * i - f * g) * b + c * u;
    Matrix3 inverse = {t, c * h - b * i, b * f - c * e, f * g - d * i, i * a - c * g, c * d - f * a, u, g * b - h * a, a * e - b * d};
    for (double& entry : inverse) entry /= det;
    return inverse;
}

constexpr Matrix3 kSrgbToXyz = {0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.072175, 0.0193339, 0.119192, 0.9503041};
constexpr Matrix3 kBradfordD65ToD50 = {1.0478112, 0.0228866, -0.050127, 0.0295424, 0.9904844, -0.0170491, -0.0092345, 0.0150436, 0.7521316};
constexpr Matrix3 kProPhotoToXyz = {0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 8.57e-5, 0.0, 0.0, 0.82521};

struct SharedMatrices {
    // Read from right to left: linear sRGB to XYZ under D65, adapted to D50, which is ProPhoto's
    // white, then to ProPhoto. Without the adaptation, greys would come out tinted.
    Matrix3 srgbToProPhoto = _mulM(_inverse(kProPhotoToXyz), _mulM(kBradfordD65ToD50, kSrgbToXyz));
    // Members are initialised in the order they are declared, so this one has to stay below
    // `srgbToProPhoto`.
    Matrix3 proPhotoToSrgb = _inverse(srgbToProPhoto);
    Matrix3 xyzToSrgb = _inverse(kSrgbToXyz);
};

const SharedMatrices& shared() {
    // Built on the first call and shared by every pipeline from then on; C++ makes the
    // initialisation of a local static thread-safe.
    static const SharedMatrices matrices;
    return matrices;
}

// Linear sRGB colour of a black body at this temperature, with XYZ luminance 1. Polynomials give
// the chromaticity x and then y from x, with separate pieces below and above 4000 K, and y split
// again at 2222 K.
Rgb _planckRgb(double kelvin) {
    const double t = clamp(kelvin, 1667, 25000);
    const double t2 = t * t, t3 = t2 * t;
    const double x = t > 4000 ? -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390
                              : -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910;
    const double x2 = x * x, x3 = x2 * x;
    const double y = t > 4000   ? 3.0817580 * x3 - 5.8733867 * x2 + 3.75112997 * x - 0.37001483
                     : t > 2222 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                : -1.1063814 * x3 - 1.3481102 * x2 + 2.18555832 * x - 0.20219683;
    Rgb rgb = _mul(shared().xyzToSrgb, {x / y, 1, (1 - x - y) / y});
    // Very warm light lies outside sRGB and gives a negative blue. The floor keeps every component
    // positive, since `_whiteBalanceGains` divides by them.
    for (double& component : rgb) component = std::max(component, 0.0001);
    return rgb;
}

// An S-shaped step from 0 at `low` to 1 at `high`, flat at both ends; halfway it gives 0.5. `low`
// must be less than `high`.
double _smooth(double low, double high, double x) {
    const double t = clamp((x - low) / (high - low), 0, 1);
    return t * t * (3 - 2 * t);
}

// Linear interpolation in a table spread evenly over 0..1, which must have at least two entries.
double _lookup(const std::vector<double>& table, double x) {
    const double p = clamp(x, 0, 1) * double(table.size() - 1);
    // At x = 1 the position is the last index; stepping back one keeps `i + 1` inside the table,
    // and f = 1 then picks the last entry exactly.
    const std::size_t i = std::min(std::size_t(p), table.size() - 2);
    const double f = p - double(i);
    return table[i] * (1 - f) + table[i + 1] * f;
}

// Applies f to the largest and smallest channels only and puts the middle one back at the same
// relative position, which keeps the HSV hue. With (0.8, 0.4, 0.2), f(0.8) = 0.9 and f(0.2) = 0.1,
// the middle becomes 0.1 + 0.8 * 0.2 / 0.6 = 0.367. f must not decrease, or the channels would
// change order.
template <typename F>
Rgb _rgbTone(const Rgb& v, const F& f) {
    std::array<int, 3> order = {0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&v](int a, int b) { return v[a] > v[b]; });
    const double largest = v[order[0]], middle = v[order[1]], smallest = v[order[2]];
    const double high = f(largest), low = f(smallest);
    Rgb result;
    result[order[0]] = high;
    result[order[2]] = low;
    // For a grey the three channels are equal, and the interpolation would divide zero by zero.
    result[order[1]] = largest == smallest ? high : low + (high - low) * (middle - smallest) / (largest - smallest);
    return result;
}

Rgb _toHsv(const Rgb& v) {
    const auto [r, g, b] = v;
    const double max = std::max({r, g, b});
    const double delta = max - std::min({r, g, b});
    double hue = 0;
    // Near-greys get hue 0, as dividing by so small a delta would turn rounding noise into a hue.
    if (delta > 1e-9) {
        if (max == r) hue = 60 * positiveMod((g - b) / delta, 6);
        else if (max == g) hue = 60 * ((b - r) / delta + 2);
        else hue = 60 * ((r - g) / delta + 4);
        if (hue < 0) hue += 360;
    }
    return {hue, max > 0 ? delta / max : 0, max};
}

Rgb _fromHsv(double h, double s, double v) {
    const double hue = positiveMod(h, 360);
    const double c = s * v;
    // The second largest channel before the offset: it climbs from 0 to c and falls back over each
    // pair of 60-degree sectors.
    const double x = c * (1 - std::abs(positiveMod(hue / 60, 2) - 1));
    // A hue that is not a number falls in no sector: the last one, as any other value would.
    const int sector = hue >= 0 && hue < 360 ? int(hue / 60) : 5;
    Rgb rgb;
    switch (sector) {
    case 0: rgb = {c, x, 0}; break;
    case 1: rgb = {x, c, 0}; break;
    case 2: rgb = {0, c, x}; break;
    case 3: rgb = {0, x, c}; break;
    case 4: rgb = {x, 0, c}; break;
    default: rgb = {c, 0, x}; break;
    }
    // The sector colours have a smallest channel of 0 and a largest of c; the offset raises the
    // largest to v.
    for (double& channel : rgb) channel += v - c;
    return rgb;
}

// Shares a hue between the two bands around it, with weights that add up to 1. Hue 45 gives Orange
// 0.5 and Yellow 0.5; hue 330 lies between Magenta at 300 and Red at 360, and gives each 0.5.
BandValues _bandWeights(double h) {
    BandValues weights{};
    for (std::size_t band = 0; band < kBandCentres.size(); ++band) {
        const double low = kBandCentres[band];
        const double high = band + 1 < kBandCentres.size() ? kBandCentres[band + 1] : 360;
        const double d = h < low ? h + 360 : h;
        if (low <= d && d < high) {
            const double t = (d - low) / (high - low);
            weights[band] = 1 - t;
            // The modulo leads from Magenta, the last band, back to Red.
            weights[(band + 1) % weights.size()] += t;
            return weights;
        }
    }
    // Reached by a hue that is not a number, or by one that rounded up to exactly 360; both count
    // as pure Red.
    weights[0] = 1;
    return weights;
}

double bandSum(const BandValues& weights, const BandValues& values) {
    double sum = 0;
    for (std::size_t band = 0; band < weights.size(); ++band) sum += weights[band] * values[band];
    return sum;
}

}  // namespace

// The preset's settings as the pipeline reads them (a friend of LightroomPreset).
class PresetSettingsReader {
public:
    explicit PresetSettingsReader(const LightroomPreset& preset) : preset_(preset) {}
    double n(const QString& name, double fallback = 0) const { return preset_._n(name, fallback); }
    bool truth(const QString& name) const { return preset_._true(name); }
    bool has(const QString& name) const { return preset_.settings().has(name); }
    const QString* find(const QString& name) const { return preset_.settings().find(name); }
    // Each band's setting of `prefix`, divided by 100.
    BandValues bands(const char* prefix) const {
        // An absent setting gives 0, which means no change for that band. The values are not
        // clamped here.
        BandValues values{};
        for (std::size_t band = 0; band < values.size(); ++band)
            values[band] = n(QLatin1String(prefix) + QLatin1String(kBandNames[band])) / 100;
        return values;
    }

private:
    // Only borrowed: the reader must not outlive the preset.
    const LightroomPreset& preset_;
};

namespace {

using Settings = PresetSettingsReader;

// Gains for linear sRGB that turn the light of the chosen temperature into that of 5500 K. With no
// white balance settings both lights are the same, and the gains come out as 1 within rounding.
Rgb _whiteBalanceGains(const Settings& settings) {
    double tint = 0;
    double mired = kNeutralMired;
    // The relative settings win: if either is present, the absolute temperature and tint are not
    // read.
    if (settings.has(QStringLiteral("IncrementalTemperature")) || settings.has(QStringLiteral("IncrementalTint"))) {
        tint = settings.n(QStringLiteral("IncrementalTint"));
        // Works in mired, where equal steps look about equally large. An amount of 100 gives 181.8
        // - 90 = 91.8 mired, about 10,900 K; dividing by that bluer light lowers the blue gain, so
        // the picture gets warmer.
        mired = kNeutralMired - 0.9 * settings.n(QStringLiteral("IncrementalTemperature"));
    } else if (settings.has(QStringLiteral("Temperature"))) {
        const QString* balance = settings.find(QStringLiteral("WhiteBalance"));
        // An "As Shot" balance leaves the neutral values in place, even when a temperature is
        // stored beside it.
        if (!balance || *balance != QLatin1String("As Shot")) {
            const double kelvin = clamp(settings.n(QStringLiteral("Temperature"), 5500), 2000, 50000);
            tint = settings.n(QStringLiteral("Tint")) / 1.5;
            mired = 1e6 / kelvin;
        }
    }
    const Rgb reference = _planckRgb(5500);
    // The mired limits keep the division away from zero and correspond to 50,000 K and 1667 K;
    // `_planckRgb` narrows the upper end further, to 25,000 K.
    const Rgb target = _planckRgb(1e6 / clamp(mired, 20, 600));
    Rgb gains = {reference[0] / target[0], reference[1] / target[1], reference[2] / target[2]};
    // Positive tint lowers green and so shifts towards magenta: at 100 the factor is 2^-0.4, about
    // 0.76.
    gains[1] *= std::pow(2.0, -tint / 100 * 0.4);
    // Scaled so that white keeps its luminance; the balance then changes colour, and brightness is
    // left to the exposure.
    const double white = luminance(gains);
    for (double& gain : gains) gain /= white;
    return gains;
}

// A factor for linear values, not a number of stops: a setting of 1 gives 2, and -1 gives 0.5.
// `Exposure2012` is preferred whenever it is present.
double exposureOf(const Settings& settings) {
    const bool current = settings.has(QStringLiteral("Exposure2012"));
    return std::pow(2.0, settings.n(current ? QStringLiteral("Exposure2012") : QStringLiteral("Exposure")));
}

// Column i is where primary i ends up. A positive hue leaks up to 0.3 of it into the next channel,
// a negative one into the previous channel, wrapping around. Red hue 100 gives the column (1, 0.3,
// 0).
Matrix3 _calibrationMatrix(const Settings& settings) {
    const std::array<const char*, 3> primaries = {"Red", "Green", "Blue"};
    Matrix3 matrix{};
    for (int i = 0; i < 3; ++i) {
        const double h = settings.n(QLatin1String(primaries[i]) + QLatin1String("Hue")) / 100;
        const double s = settings.n(QLatin1String(primaries[i]) + QLatin1String("Saturation"));
        Rgb column{};
        column[i] = 1;
        if (h > 0) column[(i + 1) % 3] += 0.3 * h;
        if (h < 0) column[(i + 2) % 3] += 0.3 * -h;
        const double mean = (column[0] + column[1] + column[2]) / 3;
        // Saturation stretches the column around its mean: 100 multiplies the distances by 1.5,
        // and -100 by 0.5.
        for (int j = 0; j < 3; ++j) matrix[j * 3 + i] = (column[j] - mean) * (s / 100 * 0.5 + 1) + mean;
    }
    // Each row is made to sum to 1, so a grey with three equal channels passes through unchanged
    // whatever the primaries do.
    for (int row = 0; row < 3; ++row) {
        const double sum = matrix[row * 3] + matrix[row * 3 + 1] + matrix[row * 3 + 2];
        for (int column = 0; column < 3; ++column) matrix[row * 3 + column] /= sum;
    }
    return matrix;
}

// Samples the combined basic and parametric tone adjustments at i/1024. The steps build on each
// other, each working on the value the previous one left, so their order affects the result.
std::vector<double> _basicToneTable(const Settings& settings) {
    const auto amount = [&settings](const char* name) { return clamp(settings.n(QLatin1String(name)) / 100, -1, 1); };
    const double contrast = amount("Contrast2012"), highlights = amount("Highlights2012"),
                 shadows = amount("Shadows2012"), whites = amount("Whites2012"), blacks = amount("Blacks2012");
    const std::array<double, 4> zoneAmounts = {amount("ParametricShadows"), amount("ParametricDarks"),
                                               amount("ParametricLights"), amount("ParametricHighlights")};
    const double s1 = settings.n(QStringLiteral("ParametricShadowSplit"), 25) / 100;
    const double s2 = settings.n(QStringLiteral("ParametricMidtoneSplit"), 50) / 100;
    const double s3 = settings.n(QStringLiteral("ParametricHighlightSplit"), 75) / 100;
    // The minimum width keeps the division by `widths[z]` defined when two splits coincide or are
    // out of order.
    const std::array<double, 4> widths = {std::max(s1, 0.05), std::max(s2 - s1, 0.05), std::max(s3 - s2, 0.05),
                                          std::max(1 - s3, 0.05)};
    const std::array<double, 4> centres = {s1 / 2, (s1 + s2) / 2, (s2 + s3) / 2, (s3 + 1) / 2};

    std::vector<double> table(1025);
    for (std::size_t i = 0; i < table.size(); ++i) {
        double e = double(i) / 1024;
        // Moves the value towards an S-curve, or away from it for negative contrast. At 0.25 the
        // S-curve gives 0.156, so full contrast darkens 0.25 to that. This and the four terms
        // below vanish at 0 and 1, which keeps black and white in place.
        if (contrast != 0) e += (e * e * (3 - 2 * e) - e) * contrast * (contrast > 0 ? 1 : 0.8);
        if (highlights != 0) e += highlights * (highlights > 0 ? 0.9 : 1.2) * e * e * e * (1 - e);
        if (shadows != 0) e += shadows * (shadows > 0 ? 1.2 : 0.9) * e * std::pow(1 - e, 3);
        if (whites != 0) e += whites * 0.6 * std::pow(e, 6) * (1 - e) * 3;
        if (blacks != 0) e += blacks * 0.6 * e * std::pow(1 - e, 6);
        e = clamp(e, 0, 1);
        // Fades the zones out within 0.04 of either end, so that they don't move black or white.
        const double fade = std::min({e / 0.04, (1 - e) / 0.04, 1.0});
        double zones = 0;
        for (std::size_t z = 0; z < zoneAmounts.size(); ++z) {
            const double q = (e - centres[z]) / widths[z];
            // A cosine bell, 1 at the zone's centre and 0 one width away. With the default splits
            // the centres are 0.25 apart and neighbouring bells add up to 1 before the fade; at
            // 0.25, Shadows and Darks weigh 0.5 each.
            const double weight = std::abs(q) >= 1 ? 0 : (0.5 * std::cos(std::numbers::pi * q) + 0.5) * fade;
            zones += zoneAmounts[z] * weight;
        }
        table[i] = clamp(e + 0.15 * zones, 0, 1);
    }
    // Strong opposing settings can make the curve dip. The running maximum flattens such dips,
    // which keeps the order of channels that `_rgbTone` relies on.
    for (std::size_t i = 1; i < table.size(); ++i) table[i] = std::max(table[i], table[i - 1]);
    return table;
}

// Returns nothing when the preset has no such curve or the curve would do nothing, so that `apply`
// can skip it. Works on a copy of the points, which are in 0..255 and need not be sorted.
std::optional<Spline> _curve(const LightroomPreset& preset, const QString& name) {
    const auto found = preset.curves().find(name);
    if (found == preset.curves().end()) return std::nullopt;
    LightroomPreset::Curve points = found->second;
    std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two points at one x leave the curve's slope there open: the first one stands.
    points.erase(std::unique(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                 points.end());
    // Points that all lie within half a level of y = x count as the identity.
    const bool diagonal = std::all_of(points.begin(), points.end(), [](const auto& p) { return std::abs(p.first - p.second) < 0.5; });
    // The size is tested after duplicates are dropped, since two points at one x leave only one.
    if (points.size() < 2 || diagonal) return std::nullopt;
    std::vector<double> xs, ys;
    for (const auto& [x, y] : points) {
        xs.push_back(x / 255);
        ys.push_back(y / 255);
    }
    return Spline(std::move(xs), std::move(ys));
}

Grade gradeOf(double hue, double sat, double lum, std::function<double(double)> weight) {
    const Rgb tint = _fromHsv(positiveMod(hue, 360), 1, 1);
    return {hue, sat, lum, std::move(weight), tint, luminance(tint)};
}

// Collects the tints that have an effect, from either the colour grading or the older split toning
// settings, never from both.
std::vector<Grade> _colorGrading(const Settings& settings, const LightroomPreset& preset) {
    const double blending = settings.n(QStringLiteral("ColorGradeBlending"), 50) / 100;
    const auto& entries = preset.settings().entries();
    // The blending setting alone does not count as colour grading, so split toning still applies
    // beside it.
    const bool grading = std::any_of(entries.begin(), entries.end(), [](const auto& entry) {
        return entry.first.startsWith(QLatin1String("ColorGrade")) && entry.first != QLatin1String("ColorGradeBlending");
    });
    const double balance = settings.has(QStringLiteral("ColorGradeBalance")) ? settings.n(QStringLiteral("ColorGradeBalance"))
                                                                             : settings.n(QStringLiteral("SplitToningBalance"));
    // The luminance where shadows hand over to highlights. Balance 100 moves it from 0.5 to 0.2,
    // so more of the range counts as highlights.
    const double pivot = clamp(0.5 - balance / 100 * 0.3, 0.15, 0.85);
    const double width = 0.35 * blending + 0.12;
    // Shadow and highlight weights add up to 1 at any luminance. With the default blending of 50
    // and no balance, the transition runs from 0.205 to 0.795.
    const auto shadows = [pivot, width](double y) { return 1 - _smooth(pivot - width, pivot + width, y); };
    const auto highlights = [pivot, width](double y) { return _smooth(pivot - width, pivot + width, y); };
    const auto midtones = [pivot, spread = 0.2 * blending + 0.18](double y) {
        const double q = (y - pivot) / spread;
        return std::exp(-q * q);
    };

    std::vector<Grade> grades;
    if (grading) {
        const std::array<std::pair<const char*, std::function<double(double)>>, 4> regions = {
            std::pair{"Shadow", std::function<double(double)>(shadows)}, std::pair{"Midtone", std::function<double(double)>(midtones)},
            std::pair{"Highlight", std::function<double(double)>(highlights)},
            std::pair{"Global", std::function<double(double)>([](double) { return 1.0; })}};
        for (const auto& [region, weight] : regions) {
            const QString name = QLatin1String("ColorGrade") + QLatin1String(region);
            const double sat = settings.n(name + QLatin1String("Sat")) / 100;
            const double lum = settings.n(name + QLatin1String("Lum")) / 100;
            if (sat == 0 && lum == 0) continue;
            grades.push_back(gradeOf(settings.n(name + QLatin1String("Hue")), sat, lum, weight));
        }
        return grades;
    }
    const double shadowSat = settings.n(QStringLiteral("SplitToningShadowSaturation")) / 100;
    if (shadowSat != 0) grades.push_back(gradeOf(settings.n(QStringLiteral("SplitToningShadowHue")), shadowSat, 0, shadows));
    const double highlightSat = settings.n(QStringLiteral("SplitToningHighlightSaturation")) / 100;
    if (highlightSat != 0)
        grades.push_back(gradeOf(settings.n(QStringLiteral("SplitToningHighlightHue")), highlightSat, 0, highlights));
    return grades;
}

}  // namespace

// `_solve` reads the members, not the moved-from parameters. That works because `xs_` and `ys_`
// are declared before `tangents_`, and so are initialised first.
Spline::Spline(std::vector<double> xs, std::vector<double> ys)
    : xs_(std::move(xs)), ys_(std::move(ys)), tangents_(_solve(xs_, ys_)) {}

// Finds the slope at each point that makes the second derivative continuous and zero at both ends.
// The slopes satisfy a tridiagonal system whose diagonal is scaled to 1. The xs must be strictly
// ascending, as the interval widths are divisors.
std::vector<double> Spline::_solve(const std::vector<double>& xs, const std::vector<double>& ys) {
    const std::size_t n = xs.size();
    if (n < 2) return std::vector<double>(n, 0.0);
    std::vector<double> widths(n - 1), slopes(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        widths[k] = xs[k + 1] - xs[k];
        slopes[k] = (ys[k + 1] - ys[k]) / widths[k];
    }
    std::vector<double> m(n);
    m[0] = slopes[0];
    for (std::size_t k = 1; k + 1 < n; ++k)
        m[k] = (slopes[k - 1] * widths[k] + slopes[k] * widths[k - 1]) / (widths[k - 1] + widths[k]);
    m[n - 1] = 2 * slopes[n - 2] - m[n - 2];
    m[0] = 2 * m[0] - m[1];
    // With two points both slopes are by now that of the straight line between them, and there is
    // no system to solve.
    if (n == 2) return m;

    std::vector<double> lower(n, 0.0), upper(n, 0.0), right(n);
    upper[0] = 0.5;
    // `m[0]` was set to 2 * slopes[0] - m[1], so the sum is twice the first slope, and this is the
    // 1.5 * slopes[0] that a zero second derivative demands. The last row mirrors it.
    right[0] = 0.75 * (m[0] + m[1]);
    lower[n - 1] = 0.5;
    right[n - 1] = 0.75 * (m[n - 2] + m[n - 1]);
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double r = 2 * (xs[k + 1] - xs[k - 1]);
        lower[k] = (xs[k + 1] - xs[k]) / r;
        upper[k] = (xs[k] - xs[k - 1]) / r;
        right[k] = 1.5 * m[k];
    }
    // Forward elimination removes the lower diagonal; the loop after it substitutes backwards,
    // from the last slope to the first.
    for (std::size_t k = 1; k < n; ++k) {
        const double den = 1 - upper[k - 1] * lower[k];
        if (k + 1 < n) upper[k] /= den;
        right[k] = (right[k] - right[k - 1] * lower[k]) / den;
    }
    for (std::size_t k = n - 1; k-- > 0;) right[k] -= upper[k] * right[k + 1];
    return right;
}

double Spline::at(double x) const {
    if (x <= xs_.front()) return ys_.front();
    if (x >= xs_.back()) return ys_.back();
    // Finds the first interval whose right end is not below x. For an x that is not a number the
    // scan stops at the last interval, and the final clamp returns 1.
    std::size_t i = 1;
    while (i + 1 < xs_.size() && !(x <= xs_[i])) ++i;
    const double h = xs_[i] - xs_[i - 1];
    const double t = (x - xs_[i - 1]) / h;
    const double t2 = t * t, t3 = t2 * t;
    // Cubic Hermite form: the two end values and the two slopes, which are multiplied by h because
    // t runs over 0..1 in each interval.
    const double value = (2 * t3 - 3 * t2 + 1) * ys_[i - 1] + (t3 - 2 * t2 + t) * h * tangents_[i - 1] +
                         (-2 * t3 + 3 * t2) * ys_[i] + (t3 - t2) * h * tangents_[i];
    // Between its points a spline can overshoot their range.
    return clamp(value, 0, 1);
}

Pipeline::Pipeline(const LightroomPreset& preset) {
    const PresetSettingsReader settings(preset);
    _wb = _whiteBalanceGains(settings);
    _ev = exposureOf(settings);
    _calibration = _calibrationMatrix(settings);
    _toneTable = _basicToneTable(settings);
    _master = _curve(preset, QStringLiteral("ToneCurvePV2012"));
    _red = _curve(preset, QStringLiteral("ToneCurvePV2012Red"));
    _green = _curve(preset, QStringLiteral("ToneCurvePV2012Green"));
    _blue = _curve(preset, QStringLiteral("ToneCurvePV2012Blue"));
    _grading = _colorGrading(settings, preset);
    _dehaze = clamp(settings.n(QStringLiteral("Dehaze")) / 100, -1, 1);
    // Filled by position, so the order must follow the fields of `Mixer`; swapping two of the band
    // lists would still compile.
    _mixer = {settings.truth(QStringLiteral("ConvertToGrayscale")),
              settings.bands("GrayMixer"),
              settings.bands("HueAdjustment"),
              settings.bands("SaturationAdjustment"),
              settings.bands("LuminanceAdjustment"),
              clamp(settings.n(QStringLiteral("Saturation")) / 100, -1, 1),
              clamp(settings.n(QStringLiteral("Vibrance")) / 100, -1, 1)};
}

Rgb Pipeline::apply(double r, double g, double b) const {
    Rgb v = {_toLinear(r), _toLinear(g), _toLinear(b)};
    for (int c = 0; c < 3; ++c) v[c] *= _wb[c] * _ev;
    if (_dehaze != 0) {
        // Positive dehaze subtracts a veil and rescales so that 1 stays 1: at full strength linear
        // 0.04 becomes 0. A negative amount lifts black instead, to about 0.038.
        const double k = 0.04 * _dehaze;
        for (double& channel : v) channel = (channel - k) / (1 - k);
    }
    v = _mul(_calibration, _mul(shared().srgbToProPhoto, v));
    // Uses the sRGB curve on ProPhoto values, and clips them to 0..1 for the table lookup that
    // follows.
    for (double& channel : v) channel = _toGamma(channel);
    v = _rgbTone(v, [this](double x) { return _lookup(_toneTable, x); });
    if (_master)
        for (double& channel : v) channel = _master->at(channel);
    // The channel curves take the output of the master curve as their input.
    if (_red) v[0] = _red->at(v[0]);
    if (_green) v[1] = _green->at(v[1]);
    if (_blue) v[2] = _blue->at(v[2]);
    v = _grade(_hsl(v));
    // Grading can push channels out of 0..1, so they are clipped before being decoded.
    for (double& channel : v) channel = _toLinear(clamp(channel, 0, 1));
    v = _mul(shared().proPhotoToSrgb, v);
    return {_toGamma(v[0]), _toGamma(v[1]), _toGamma(v[2])};
}

Rgb Pipeline::_hsl(const Rgb& v) const {
    const auto [h, s, value] = _toHsv(v);
    const BandValues weights = _bandWeights(h);
    if (_mixer.grayscale) {
        // The mixer's effect is scaled by saturation, so neutral colours keep their luminance. A
        // band sum of 1 at saturation 0.5 multiplies by 1.3. Returning here skips the hue,
        // saturation and luminance settings, but `_grade` can still tint the grey.
        const double grey = clamp(luminance(v) * (bandSum(weights, _mixer.gray) * s * 0.6 + 1), 0, 1);
        return {grey, grey, grey};
    }
    const double dh = bandSum(weights, _mixer.hue);
    // A full band setting turns the hue by 30 degrees. Adding 360 before the modulo handles turns
    // below zero: 10 - 30 becomes 340.
    const double hue = dh == 0 ? h : positiveMod(h + 30 * dh + 360, 360);
    double ds = bandSum(weights, _mixer.saturation);
    if (ds > 0) ds *= 0.8;
    double saturation = s * (1 + ds) * (1 + _mixer.saturationAmount);
    const double vibrance = _mixer.vibrance;
    if (vibrance != 0) {
        const double k = hue > 10 && hue < 50 ? 0.5 : 1;
        // Positive vibrance acts most on medium saturation and not at all at 0 or 1: full vibrance
        // takes 0.5 to 0.675. Negative vibrance scales down evenly, to a fifth at -1. Hues between
        // 10 and 50, measured after the shift, get half the effect.
        saturation += k * vibrance * (vibrance > 0 ? 0.7 * saturation * (1 - saturation) : 0.8 * saturation);
    }
    if (_dehaze != 0) saturation *= 1 + 0.2 * _dehaze;
    const double S = clamp(saturation, 0, 1);
    const double dl = bandSum(weights, _mixer.luminance);
    // Scaled by the final saturation, so greys keep their value. At S = 1 a band sum of 1 takes
    // 0.5 to 0.725.
    const double V = clamp(dl == 0 ? value : value * (1 + 0.45 * dl * S), 0, 1);
    return _fromHsv(hue, S, V);
}

Rgb Pipeline::_grade(const Rgb& v) const {
    if (_grading.empty()) return v;
    // Weights come from the colour as it arrived, not from the partly tinted result, so the grades
    // do not influence one another.
    const double y = luminance(v);
    Rgb result = v;
    for (const Grade& grade : _grading) {
        const double w = grade.weight(y);
        if (w <= 0) continue;
        // Subtracting the tint's own luminance makes the colour shift add no luminance, as the
        // three luminance weights sum to 1. Brightness changes only through `lum`, which is added
        // equally to all channels.
        for (int j = 0; j < 3; ++j)
            result[j] += (grade.tint[j] - grade.tintLuminance) * grade.sat * 0.35 * w + grade.lum * 0.15 * w;
    }
    return result;
}
