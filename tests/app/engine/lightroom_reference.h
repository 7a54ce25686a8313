#pragma once

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

// The preset colour function written straight from its formulas, one step after the other,
// reading the settings afresh at every use: the yardstick for Pipeline's prepared fields.
namespace lightroom_reference {

using Rgb = std::array<double, 3>;
using M3 = std::array<double, 9>;

struct Preset {
    std::map<std::string, double> numbers;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::vector<std::pair<double, double>>> curves;

    bool has(const std::string& name) const { return numbers.count(name) || texts.count(name); }
    double n(const std::string& name, double fallback = 0) const {
        const auto found = numbers.find(name);
        return found == numbers.end() ? fallback : found->second;
    }
};

inline double clamp(double x, double lo, double hi) { return std::isnan(x) ? hi : std::min(std::max(x, lo), hi); }
inline double lum(const Rgb& v) { return 0.2126 * v[0] + 0.7152 * v[1] + 0.0722 * v[2]; }
inline double toLinear(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }
inline double toGamma(double x) {
    x = clamp(x, 0, 1);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055;
}
inline Rgb mul(const M3& m, const Rgb& v) {
    Rgb r{};
    for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    return r;
}
inline M3 mulM(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return r;
}
inline M3 inverse(const M3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double t = e * i - f * h, u = d * h - e * g, det = a * t - (d * i - f * g) * b + c * u;
    M3 r = {t, c * h - b * i, b * f - c * e, f * g - d * i, i * a - c * g, c * d - f * a, u, g * b - h * a, a * e - b * d};
    for (double& x : r) x /= det;
    return r;
}
inline const M3 srgbToXyz = {0.4124564, 0.3575761, 0.1804375, 0.2126729, 0.7151522, 0.072175, 0.0193339, 0.119192, 0.9503041};
inline const M3 srgbToProPhoto =
    mulM(inverse({0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 8.57e-5, 0, 0, 0.82521}),
         mulM({1.0478112, 0.0228866, -0.050127, 0.0295424, 0.9904844, -0.0170491, -0.0092345, 0.0150436, 0.7521316}, srgbToXyz));
inline const M3 proPhotoToSrgb = inverse(srgbToProPhoto);

inline Rgb planck(double T) {
    T = clamp(T, 1667, 25000);
    const double x = T > 4000 ? -3.0258469e9 / (T * T * T) + 2.1070379e6 / (T * T) + 0.2226347e3 / T + 0.240390
                              : -0.2661239e9 / (T * T * T) - 0.2343589e6 / (T * T) + 0.8776956e3 / T + 0.179910;
    const double y = T > 4000   ? 3.0817580 * x * x * x - 5.8733867 * x * x + 3.75112997 * x - 0.37001483
                     : T > 2222 ? -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867
                                : -1.1063814 * x * x * x - 1.3481102 * x * x + 2.18555832 * x - 0.20219683;
    Rgb rgb = mul(inverse(srgbToXyz), {x / y, 1, (1 - x - y) / y});
    for (double& c : rgb) c = std::max(c, 0.0001);
    return rgb;
}

inline Rgb whiteBalance(const Preset& p) {
    double t = 0, m = 181.8181818181818;
    if (p.has("IncrementalTemperature") || p.has("IncrementalTint")) {
        t = p.n("IncrementalTint");
        m = 181.8181818181818 - 0.9 * p.n("IncrementalTemperature");
    } else if (p.has("Temperature")) {
        const auto wb = p.texts.find("WhiteBalance");
        if (wb == p.texts.end() || wb->second != "As Shot") {
            t = p.n("Tint") / 1.5;
            m = 1e6 / clamp(p.n("Temperature", 5500), 2000, 50000);
        }
    }
    const Rgb ref = planck(5500), target = planck(1e6 / clamp(m, 20, 600));
    Rgb g = {ref[0] / target[0], ref[1] / target[1] * std::pow(2, -t / 100 * 0.4), ref[2] / target[2]};
    const double l = lum(g);
    for (double& x : g) x /= l;
    return g;
}

inline M3 calibration(const Preset& p) {
    const char* names[] = {"Red", "Green", "Blue"};
    M3 m{};
    for (int i = 0; i < 3; ++i) {
        const double h = p.n(std::string(names[i]) + "Hue") / 100, s = p.n(std::string(names[i]) + "Saturation");
        Rgb c{};
        c[i] = 1;
        if (h > 0) c[(i + 1) % 3] += 0.3 * h;
        if (h < 0) c[(i + 2) % 3] += 0.3 * -h;
        const double mu = (c[0] + c[1] + c[2]) / 3;
        for (int j = 0; j < 3; ++j) m[3 * j + i] = (c[j] - mu) * (s / 100 * 0.5 + 1) + mu;
    }
    for (int r = 0; r < 3; ++r) {
        const double sum = m[3 * r] + m[3 * r + 1] + m[3 * r + 2];
        for (int c = 0; c < 3; ++c) m[3 * r + c] /= sum;
    }
    return m;
}

// The basic tone curve at e, without the table's raise of falling entries (the tests' presets never fall).
inline double tone(const Preset& p, double e) {
    const auto a = [&](const char* name) { return clamp(p.n(name) / 100, -1, 1); };
    const double C = a("Contrast2012"), H = a("Highlights2012"), S = a("Shadows2012"), W = a("Whites2012"), K = a("Blacks2012");
    e += (e * e * (3 - 2 * e) - e) * C * (C > 0 ? 1 : 0.8);
    e += H * (H > 0 ? 0.9 : 1.2) * e * e * e * (1 - e);
    e += S * (S > 0 ? 1.2 : 0.9) * e * std::pow(1 - e, 3);
    e += W * 0.6 * std::pow(e, 6) * (1 - e) * 3;
    e += K * 0.6 * e * std::pow(1 - e, 6);
    e = clamp(e, 0, 1);
    const double s1 = p.n("ParametricShadowSplit", 25) / 100, s2 = p.n("ParametricMidtoneSplit", 50) / 100,
                 s3 = p.n("ParametricHighlightSplit", 75) / 100;
    const double w[] = {std::max(s1, 0.05), std::max(s2 - s1, 0.05), std::max(s3 - s2, 0.05), std::max(1 - s3, 0.05)};
    const double c[] = {s1 / 2, (s1 + s2) / 2, (s2 + s3) / 2, (s3 + 1) / 2};
    const double amounts[] = {a("ParametricShadows"), a("ParametricDarks"), a("ParametricLights"), a("ParametricHighlights")};
    const double fade = std::min({e / 0.04, (1 - e) / 0.04, 1.0});
    double sum = 0;
    for (int z = 0; z < 4; ++z) {
        const double q = (e - c[z]) / w[z];
        sum += amounts[z] * (std::abs(q) >= 1 ? 0 : (0.5 * std::cos(std::numbers::pi * q) + 0.5) * fade);
    }
    return clamp(e + 0.15 * sum, 0, 1);
}

inline double toneLookup(const Preset& p, double x) {
    const double pos = clamp(x, 0, 1) * 1024;
    const int i = std::min(int(std::floor(pos)), 1023);
    return tone(p, i / 1024.0) * (1 - (pos - i)) + tone(p, (i + 1) / 1024.0) * (pos - i);
}

// A natural cubic spline through the points: its second derivatives solved directly.
inline std::optional<double> curve(const Preset& p, const std::string& name, double x) {
    const auto found = p.curves.find(name);
    if (found == p.curves.end()) return std::nullopt;
    auto pts = found->second;
    std::sort(pts.begin(), pts.end());
    if (std::all_of(pts.begin(), pts.end(), [](auto q) { return std::abs(q.first - q.second) < 0.5; })) return std::nullopt;
    const int n = int(pts.size());
    std::vector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) xs[i] = pts[i].first / 255, ys[i] = pts[i].second / 255;
    // Second derivatives M with M0 = Mn-1 = 0 (Thomas algorithm on the usual system).
    std::vector<double> M(n, 0.0);
    if (n > 2) {
        std::vector<double> a(n), b(n), c(n), d(n);
        for (int i = 1; i < n - 1; ++i) {
            const double h0 = xs[i] - xs[i - 1], h1 = xs[i + 1] - xs[i];
            a[i] = h0, b[i] = 2 * (h0 + h1), c[i] = h1;
            d[i] = 6 * ((ys[i + 1] - ys[i]) / h1 - (ys[i] - ys[i - 1]) / h0);
        }
        for (int i = 2; i < n - 1; ++i) {
            const double w = a[i] / b[i - 1];
            b[i] -= w * c[i - 1];
            d[i] -= w * d[i - 1];
        }
        for (int i = n - 2; i >= 1; --i) M[i] = (d[i] - c[i] * M[i + 1]) / b[i];
    }
    if (x <= xs[0]) return ys[0];
    if (x >= xs[n - 1]) return ys[n - 1];
    int i = 1;
    while (x > xs[i]) ++i;
    const double h = xs[i] - xs[i - 1], A = (xs[i] - x) / h, B = (x - xs[i - 1]) / h;
    const double y = A * ys[i - 1] + B * ys[i] + ((A * A * A - A) * M[i - 1] + (B * B * B - B) * M[i]) * h * h / 6;
    return clamp(y, 0, 1);
}

inline Rgb toHsv(const Rgb& v) {
    const double mx = std::max({v[0], v[1], v[2]}), d = mx - std::min({v[0], v[1], v[2]});
    double h = 0;
    if (d > 1e-9) {
        if (mx == v[0]) h = 60 * std::fmod(std::fmod((v[1] - v[2]) / d, 6) + 6, 6);
        else if (mx == v[1]) h = 60 * ((v[2] - v[0]) / d + 2);
        else h = 60 * ((v[0] - v[1]) / d + 4);
        if (h < 0) h += 360;
    }
    return {h, mx > 0 ? d / mx : 0, mx};
}
inline Rgb fromHsv(double h, double s, double v) {
    h = std::fmod(std::fmod(h, 360) + 360, 360);
    const double C = s * v, X = C * (1 - std::abs(std::fmod(h / 60, 2) - 1));
    Rgb r;
    switch (int(h / 60)) {
    case 0: r = {C, X, 0}; break;
    case 1: r = {X, C, 0}; break;
    case 2: r = {0, C, X}; break;
    case 3: r = {0, X, C}; break;
    case 4: r = {X, 0, C}; break;
    default: r = {C, 0, X};
    }
    for (double& c : r) c += v - C;
    return r;
}

inline double bandSum(const Preset& p, const std::string& prefix, double h) {
    const char* names[] = {"Red", "Orange", "Yellow", "Green", "Aqua", "Blue", "Purple", "Magenta"};
    const double centres[] = {0, 30, 60, 120, 180, 240, 270, 300, 360};
    for (int b = 0; b < 8; ++b) {
        const double d = h < centres[b] ? h + 360 : h;
        if (centres[b] <= d && d < centres[b + 1]) {
            const double t = (d - centres[b]) / (centres[b + 1] - centres[b]);
            return ((1 - t) * p.n(prefix + names[b]) + t * p.n(prefix + names[(b + 1) % 8])) / 100;
        }
    }
    return p.n(prefix + "Red") / 100;
}

inline Rgb hsl(const Preset& p, const Rgb& v, double dz) {
    const Rgb hsv = toHsv(v);
    const double h = hsv[0], s = hsv[1];
    const auto gs = p.texts.find("ConvertToGrayscale");
    if (gs != p.texts.end() && gs->second == "True") {
        const double y = clamp(lum(v) * (bandSum(p, "GrayMixer", h) * s * 0.6 + 1), 0, 1);
        return {y, y, y};
    }
    const double dh = bandSum(p, "HueAdjustment", h);
    const double hue = dh == 0 ? h : std::fmod(h + 30 * dh + 360, 360);
    double ds = bandSum(p, "SaturationAdjustment", h);
    if (ds > 0) ds *= 0.8;
    const double sat = clamp(p.n("Saturation") / 100, -1, 1), vib = clamp(p.n("Vibrance") / 100, -1, 1);
    double s2 = s * (1 + ds) * (1 + sat);
    if (vib != 0) s2 += (hue > 10 && hue < 50 ? 0.5 : 1) * vib * (vib > 0 ? 0.7 * s2 * (1 - s2) : 0.8 * s2);
    if (dz != 0) s2 *= 1 + 0.2 * dz;
    const double S = clamp(s2, 0, 1);
    const double dl = bandSum(p, "LuminanceAdjustment", h);
    return fromHsv(hue, S, clamp(dl == 0 ? hsv[2] : hsv[2] * (1 + 0.45 * dl * S), 0, 1));
}

inline Rgb grade(const Preset& p, Rgb v) {
    const double B = p.n("ColorGradeBlending", 50) / 100;
    bool grading = false;
    for (const auto& [name, value] : p.numbers) grading |= name.rfind("ColorGrade", 0) == 0 && name != "ColorGradeBlending";
    const double a = p.has("ColorGradeBalance") ? p.n("ColorGradeBalance") : p.n("SplitToningBalance");
    const double pivot = clamp(0.5 - a / 100 * 0.3, 0.15, 0.85), w = 0.35 * B + 0.12;
    const auto smooth = [](double lo, double hi, double x) {
        const double t = clamp((x - lo) / (hi - lo), 0, 1);
        return t * t * (3 - 2 * t);
    };
    const double Y = lum(v);
    const double weights[] = {1 - smooth(pivot - w, pivot + w, Y), std::exp(-std::pow((Y - pivot) / (0.2 * B + 0.18), 2)),
                              smooth(pivot - w, pivot + w, Y), 1};
    const auto add = [&](double hue, double sat, double l, double weight) {
        if (weight <= 0) return;
        const Rgb tint = fromHsv(std::fmod(hue, 360), 1, 1);
        for (int j = 0; j < 3; ++j) v[j] += (tint[j] - lum(tint)) * sat * 0.35 * weight + l * 0.15 * weight;
    };
    if (grading) {
        const char* regions[] = {"Shadow", "Midtone", "Highlight", "Global"};
        for (int r = 0; r < 4; ++r) {
            const std::string name = std::string("ColorGrade") + regions[r];
            const double sat = p.n(name + "Sat") / 100, l = p.n(name + "Lum") / 100;
            if (sat != 0 || l != 0) add(p.n(name + "Hue"), sat, l, weights[r]);
        }
    } else {
        if (p.n("SplitToningShadowSaturation") != 0)
            add(p.n("SplitToningShadowHue"), p.n("SplitToningShadowSaturation") / 100, 0, weights[0]);
        if (p.n("SplitToningHighlightSaturation") != 0)
            add(p.n("SplitToningHighlightHue"), p.n("SplitToningHighlightSaturation") / 100, 0, weights[2]);
    }
    return v;
}

inline Rgb apply(const Preset& p, double r, double g, double b) {
    const Rgb wb = whiteBalance(p);
    const double ev = std::pow(2, p.has("Exposure2012") ? p.n("Exposure2012") : p.n("Exposure"));
    Rgb v = {toLinear(r) * wb[0] * ev, toLinear(g) * wb[1] * ev, toLinear(b) * wb[2] * ev};
    const double dz = clamp(p.n("Dehaze") / 100, -1, 1);
    if (dz != 0)
        for (double& x : v) x = (x - 0.04 * dz) / (1 - 0.04 * dz);
    v = mul(calibration(p), mul(srgbToProPhoto, v));
    for (double& x : v) x = toGamma(x);
    // Hue-preserving tone: the middle channel keeps its place between the other two.
    const double hi = std::max({v[0], v[1], v[2]}), lo = std::min({v[0], v[1], v[2]});
    const double fhi = toneLookup(p, hi), flo = toneLookup(p, lo);
    for (double& x : v) x = hi == lo ? fhi : x == hi ? fhi : x == lo ? flo : flo + (fhi - flo) * (x - lo) / (hi - lo);
    if (const auto m = curve(p, "ToneCurvePV2012", 0); m)
        for (double& x : v) x = *curve(p, "ToneCurvePV2012", x);
    const char* channels[] = {"ToneCurvePV2012Red", "ToneCurvePV2012Green", "ToneCurvePV2012Blue"};
    for (int c = 0; c < 3; ++c)
        if (const auto y = curve(p, channels[c], v[c])) v[c] = *y;
    v = grade(p, hsl(p, v, dz));
    for (double& x : v) x = toLinear(clamp(x, 0, 1));
    v = mul(proPhotoToSrgb, v);
    return {toGamma(v[0]), toGamma(v[1]), toGamma(v[2])};
}

}  // namespace lightroom_reference
