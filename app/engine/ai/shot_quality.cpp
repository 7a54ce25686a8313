#include "app/engine/ai/shot_quality.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/photo_analysis.h"

namespace {

constexpr int kPatchWidth = 56;
constexpr int kPatchHeight = 32;

long rounded(double value) { return std::lround(value); }

}  // namespace

QualityReport ShotQuality::check(const cv::Mat& image, const PhotoAnalysis* analysis) {
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    const int W = grey.cols;
    const int H = grey.rows;
    const cv::Rect whole(0, 0, W, H);

    // 1.
    std::vector<Face> faces;
    if (analysis)
        std::copy_if(analysis->faces().begin(), analysis->faces().end(), std::back_inserter(faces),
                     [W](const Face& face) { return face.w() * W >= 48; });
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face& a, const Face& b) { return a.w() * a.h() > b.w() * b.h(); });
    const Face* main = faces.empty() ? nullptr : &faces.front();

    // 2. and 3.
    std::array<double, 4> blur;
    if (!main) {
        blur = _sharpestTile(_pixels(grey, whole, 640));
    } else {
        const Face& f = *main;
        const Sample face = _pixels(grey,
                                    _clampRect(W, H, (f.x() - 0.1 * f.w()) * W, (f.y() - 0.1 * f.h()) * H,
                                               1.2 * f.w() * W, 1.2 * f.h() * H),
                                    320);
        blur = directionalBlur(face.pixels, face.width, face.height);
    }
    const auto [least, most] = std::minmax_element(blur.begin(), blur.end());

    // 4.
    const Sample exposed =
        main ? _pixels(grey,
                       _clampRect(W, H, (main->x() + 0.2 * main->w()) * W, (main->y() + 0.15 * main->h()) * H,
                                  0.6 * main->w() * W, 0.7 * main->h() * H),
                       200)
             : _pixels(grey, whole, 400);
    const Exposure exposure = _exposure(exposed.pixels);

    // 5.
    std::optional<double> openness;
    for (const Face& face : faces)
        if (const std::optional<double> eye = eyeOpenness(grey, face))
            openness = openness ? std::min(*openness, *eye) : *eye;

    // 6.
    QualityReport report;
    if (*most - *least > 0.14 && *most > 0.44)
        report.issues.push_back(QualityIssue::shake);
    else if (*least > 0.52)
        report.issues.push_back(QualityIssue::blurry);
    if (openness && *openness < 0.065) report.issues.push_back(QualityIssue::eyesClosed);
    const bool overexposed = main ? exposure.clipped > 0.12 || exposure.mean > 228
                                  : exposure.clipped > 0.3 && exposure.mean > 200;
    if (overexposed) report.issues.push_back(QualityIssue::overexposed);
    if (exposure.mean < (main ? 62 : 47)) report.issues.push_back(QualityIssue::underexposed);
    return report;
}

std::optional<double> ShotQuality::eyeOpenness(const cv::Mat& grey, const Face& face) {
    // 1.
    const cv::Point2d e0(face.landmarks()[0].x * grey.cols, face.landmarks()[0].y * grey.rows);
    const cv::Point2d e1(face.landmarks()[1].x * grey.cols, face.landmarks()[1].y * grey.rows);
    const double d = std::hypot(e1.x - e0.x, e1.y - e0.y);
    // 2.
    if (d < 28 || d < 0.28 * face.w() * grey.cols) return std::nullopt;
    // 3. and 4.
    const double angle = std::atan2(e1.y - e0.y, e1.x - e0.x);
    return std::max(_eyeGap(grey, e0, d, angle), _eyeGap(grey, e1, d, angle));
}

double ShotQuality::_eyeGap(const cv::Mat& grey, cv::Point2d centre, double d, double angle) {
    // 1. and 2.
    const double s = d / 100;
    const double c = s * std::cos(angle);
    const double n = s * std::sin(angle);
    const cv::Matx23d toImage(c, -n, centre.x - 28 * c + 16 * n, n, c, centre.y - 28 * n - 16 * c);
    cv::Mat patch;
    cv::warpAffine(grey, patch, toImage, cv::Size(kPatchWidth, kPatchHeight), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   cv::BORDER_REPLICATE);
    // 3.
    std::array<double, kPatchHeight> profile;
    for (int r = 0; r < kPatchHeight; ++r) {
        const std::uint8_t* row = patch.ptr<std::uint8_t>(r);
        profile[r] = std::accumulate(row + 18, row + 38, 0.0) / 20;
    }
    // 4.
    std::vector<std::uint8_t> sorted(patch.begin<std::uint8_t>(), patch.end<std::uint8_t>());
    std::nth_element(sorted.begin(), sorted.begin() + 1433, sorted.end());
    const double bright = sorted[1433];
    // 5.
    int darkest = 6;
    for (int r = 7; r <= 25; ++r)
        if (profile[r] < profile[darkest]) darkest = r;
    const double dark = profile[darkest];
    // 6.
    if (bright - dark < 0.12 * bright || bright < 40) return 1;
    // 7.
    const double threshold = dark + (bright - dark) / 2;
    int top = darkest;
    while (top > 0 && profile[top - 1] < threshold) --top;
    int bottom = darkest;
    while (bottom < kPatchHeight - 1 && profile[bottom + 1] < threshold) ++bottom;
    // 8.
    return (bottom - top + 1) / 100.0;
}

std::array<double, 4> ShotQuality::directionalBlur(std::span<const std::uint8_t> pixels, int width, int height) {
    return {_blurAlong(pixels, width, height, 1, 0), _blurAlong(pixels, width, height, 0, 1),
            _blurAlong(pixels, width, height, 1, 1), _blurAlong(pixels, width, height, 1, -1)};
}

double ShotQuality::_blurAlong(std::span<const std::uint8_t> pixels, int width, int height, int dx, int dy) {
    const auto at = [&](int col, int row) { return pixels[std::size_t(row) * width + col]; };
    // 1.
    std::vector<float> blurred(std::size_t(width) * std::max(height, 0), 0.0f);
    for (int row = 4; row < height - 4; ++row)
        for (int col = 4; col < width - 4; ++col) {
            int sum = 0;
            for (int k = -4; k <= 4; ++k) sum += at(col + k * dx, row + k * dy);
            blurred[std::size_t(row) * width + col] = float(sum) / 9.0f;
        }
    // 2.
    double total = 0;
    double loss = 0;
    for (int row = 5; row < height - 5; ++row)
        for (int col = 5; col < width - 5; ++col) {
            const double D = std::abs(int(at(col, row)) - int(at(col - dx, row - dy)));
            const double E = std::abs(blurred[std::size_t(row) * width + col] -
                                      blurred[std::size_t(row - dy) * width + col - dx]);
            total += D;
            if (E < D) loss += D - E;
        }
    // 3.
    return total == 0 ? 1.0 : (total - loss) / total;
}

std::array<double, 4> ShotQuality::_sharpestTile(const Sample& sample) {
    const int tileWidth = sample.width / 4;
    const int tileHeight = sample.height / 4;
    std::optional<std::array<double, 4>> kept;
    double keptMean = 0;
    std::vector<std::uint8_t> tile(std::size_t(tileWidth) * tileHeight);
    for (int ty = 0; ty < 4; ++ty)
        for (int tx = 0; tx < 4; ++tx) {
            for (int row = 0; row < tileHeight; ++row) {
                const auto from = sample.pixels.begin() +
                                  std::ptrdiff_t(ty * tileHeight + row) * sample.width + tx * tileWidth;
                std::copy(from, from + tileWidth, tile.begin() + std::ptrdiff_t(row) * tileWidth);
            }
            // A tile of no pixels is as flat as one without contrast.
            if (tile.empty()) continue;
            const auto [dark, bright] = std::minmax_element(tile.begin(), tile.end());
            if (*bright - *dark < 40) continue;
            const std::array<double, 4> values = directionalBlur(tile, tileWidth, tileHeight);
            const double mean = _mean(values);
            if (!kept || mean < keptMean) {
                kept = values;
                keptMean = mean;
            }
        }
    return kept ? *kept : directionalBlur(sample.pixels, sample.width, sample.height);
}

ShotQuality::Sample ShotQuality::_pixels(const cv::Mat& grey, const cv::Rect& rect, int maxSide) {
    const cv::Mat region = grey(rect);
    const double scale = std::min(1.0, double(maxSide) / std::max(rect.width, rect.height));
    cv::Mat sample;
    if (scale >= 1) {
        sample = region.clone();
    } else {
        const cv::Size size(std::max(1, int(rounded(rect.width * scale))), std::max(1, int(rounded(rect.height * scale))));
        cv::resize(region, sample, size, 0, 0, cv::INTER_AREA);
    }
    return {std::vector<std::uint8_t>(sample.begin<std::uint8_t>(), sample.end<std::uint8_t>()), sample.cols,
            sample.rows};
}

cv::Rect ShotQuality::_clampRect(int W, int H, double x, double y, double w, double h) {
    const int left = int(std::clamp(rounded(x), 0L, long(W - 1)));
    const int top = int(std::clamp(rounded(y), 0L, long(H - 1)));
    const int right = int(std::clamp(rounded(x + w), long(left + 1), long(W)));
    const int bottom = int(std::clamp(rounded(y + h), long(top + 1), long(H)));
    return {left, top, right - left, bottom - top};
}

ShotQuality::Exposure ShotQuality::_exposure(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {128, 0};
    const double sum = std::accumulate(bytes.begin(), bytes.end(), 0.0);
    const auto clipped = std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t v) { return v >= 250; });
    return {sum / double(bytes.size()), double(clipped) / double(bytes.size())};
}

double ShotQuality::_mean(std::span<const double> values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}
