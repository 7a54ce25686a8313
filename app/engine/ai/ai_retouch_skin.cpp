// The retouch's surface work: blemishes, skin smoothing with texture keep, even tone, shine,
// wrinkles and eye bags, lines, clothes and background cleaning.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_filters.h"
#include "app/engine/ai/retouch_masks.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/models/adjustments.h"

namespace {

// Blemish removal returns a new 8-bit image, while the other stages blend onto the float picture
// C. Their targets come either from the phase-A image through _smoothSurface or from C itself, by
// taking out the difference between blurs. Each of these stages builds its mask first and asks
// rowsReached which rows matter, so the costly filters run on those rows alone. The prepared rows
// must cover whatever the later blend reads, which is why stages that go on to _blendFlattened
// widen them first.
constexpr std::array<ai::Segment, 1> kClothes = {ai::Segment::clothes};
constexpr std::array<ai::Segment, 1> kBackground = {ai::Segment::background};
constexpr std::array<ai::Segment, 1> kFaceSkin = {ai::Segment::faceSkin};
constexpr double kBackgroundFeather = 0.006;
// The bilateral filter works on a copy this long at most.
constexpr double kSmoothSide = 1024;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

int longSide(const cv::Mat& image) { return std::max(image.cols, image.rows); }

// The face scale of the blemish search: the main face's width in pixels, else a quarter of the
// long side.
double faceScale(const PhotoAnalysis& analysis, int width, int longest) {
    const std::optional<Face> main = analysis.mainFace();
    return main ? main->w() * width : 0.25 * longest;
}

// Clears one filled ellipse of the search area: centre in fractions, axes in pixels.
void protect(cv::Mat& search, double cx, double cy, double rx, double ry) {
    const cv::Point centre(int(std::lround(cx * search.cols)), int(std::lround(cy * search.rows)));
    // cv::ellipse takes half-axes; the minimum of 1 keeps a tiny face from rounding them to zero.
    const cv::Size axes(std::max(1, int(std::lround(rx))), std::max(1, int(std::lround(ry))));
    cv::ellipse(search, centre, axes, 0, 0, 360, cv::Scalar::all(0), -1, cv::LINE_8);
}

// Landmarks give the positions and the face box gives the sizes, so the cleared ellipses grow with
// the face.
void protectFeatures(cv::Mat& search, const std::vector<Face>& faces) {
    const double width = search.cols, height = search.rows;
    for (const Face& face : faces) {
        const auto& p = face.landmarks();
        const double w = face.w() * width, h = face.h() * height;
        // The centre sits above the eye point, so more is cleared above than below: on a face 1000
        // pixels high the ellipse reaches 190 pixels up and 110 down.
        for (const FacePoint& eye : {p[0], p[1]}) protect(search, eye.x, eye.y - 0.04 * face.h(), 0.2 * w, 0.15 * h);
        protect(search, p[2].x, p[2].y, 0.13 * w, 0.1 * h);
        // The half-axis is 0.75 of the horizontal distance between the two points: 400 pixels
        // apart gives 300, which is 100 beyond each point. The absolute value allows them in
        // either order.
        protect(search, (p[3].x + p[4].x) / 2, (p[3].y + p[4].y) / 2, std::abs(p[4].x - p[3].x) * width * 0.75,
                0.12 * h);
    }
}

}  // namespace

// A spot is a small connected patch darker than the median of its surroundings. Detection works in
// the coordinates of the search area's bounding box; the spots are then mapped back to the full
// picture for inpainting.
cv::Mat AiRetouch::_removeBlemishes(const cv::Mat& image, const PhotoAnalysis& analysis, double amount,
                                    std::span<const ai::Segment> on, bool protect) {
    const int width = image.cols, height = image.rows, longest = longSide(image);
    const double fw = faceScale(analysis, width, longest);
    cv::Mat search;
    analysis.mask(on, width, height, 0).convertTo(search, CV_8U, 255);
    // Only values above 128 pass, so a mask weight of 0.5, which rounds to 128, is still outside.
    cv::threshold(search, search, 128, 255, cv::THRESH_BINARY);
    if (protect) protectFeatures(search, analysis.faces());
    // Spots count inside the search area alone, so the median (the search's costliest step)
    // runs on the area's bounding box and the reach of its aperture around it.
    const cv::Rect inside = cv::boundingRect(search);
    // With no area to search there is no box to crop; the caller still gets an image of its own.
    if (inside.empty()) return image.clone();
    // The median needs an odd aperture; `| 1` makes it odd and both limits are odd too. A face of
    // 400 pixels gives 24, then 25; one of 1200 gives 73, cut to 41.
    const int k = std::clamp(int(std::lround(0.06 * fw)) | 1, 3, 41);
    const cv::Rect read =
        cv::Rect(inside.x - k / 2, inside.y - k / 2, inside.width + k - 1, inside.height + k - 1) &
        cv::Rect(0, 0, width, height);
    // The search box in the coordinates of the crop, used to cut the margin off again after the
    // median.
    const cv::Rect within = inside - read.tl();
    cv::Mat candidates;
    {
        cv::Mat grey;
        cv::cvtColor(image(read), grey, cv::COLOR_BGR2GRAY);
        // 8-bit subtraction stops at 0, so pixels brighter than their median vanish and only
        // darker ones remain.
        cv::subtract(retouch::medianBlur(grey, k)(within), grey(within), candidates);
    }
    // A higher amount finds fainter spots: the limit falls from 30 at amount 0 to 14 at amount 1.
    cv::threshold(candidates, candidates, 30 - 16 * clamp01(amount), 255, cv::THRESH_BINARY);
    cv::bitwise_and(candidates, search(inside), candidates);
    search.release();

    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(candidates, labels, stats, centroids, 8, CV_32S, 0);
    // The area of a disc with a radius of 2% of the face scale: 1000 pixels allow about 1257.
    // Larger dark patches are left alone.
    const double maxArea = std::numbers::pi * std::pow(0.02 * fw, 2);
    // A table from label to mask value. Label 0 is the background, so the loop starts at 1 and
    // that entry stays 0.
    std::vector<uchar> blemish(std::size_t(count), 0);
    bool any = false;
    for (int i = 1; i < count; ++i) {
        if (stats.at<int>(i, cv::CC_STAT_AREA) <= maxArea) blemish[std::size_t(i)] = 255, any = true;
    }
    // Nothing to fill: inpainting with an empty mask would only copy the photo.
    if (!any) return image.clone();
    cv::Mat spots = cv::Mat::zeros(image.size(), CV_8U);
    // A view into `spots`: what is written here lands in the full-size mask at the right place.
    cv::Mat found = spots(inside);
    found.forEach<uchar>([&](uchar& v, const int* at) { v = blemish[std::size_t(labels.at<int>(at[0], at[1]))]; });
    labels.release();
    // The spots lie inside the search area: the widening reaches two pixels around it alone.
    const cv::Rect widened = cv::Rect(inside.x - 2, inside.y - 2, inside.width + 4, inside.height + 4) &
                             cv::Rect(0, 0, width, height);
    cv::Mat around = spots(widened);
    // Size and type stay the same, so the result goes through the view into `spots`. The widening
    // takes in each spot's edge, which would otherwise remain as a ring.
    cv::dilate(around, around, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    // The radius grows with the picture: 3 up to a long side of 1800, 10 at 6000.
    return retouch::inpaintAround(image, spots, std::max(3.0, longest / 600.0));
}

cv::Mat AiRetouch::_smoothSurface(const cv::Mat& image, double strength, double keep, cv::Range rows) {
    const int longest = longSide(image);
    // Never above 1, so small pictures are not enlarged; a long side of 4000 gives 0.256.
    const double f = std::min(1.0, kSmoothSide / longest);
    cv::Mat small;
    if (f < 1)
        cv::resize(image, small, retouch::scaledSize(image.size(), f), 0, 0, cv::INTER_AREA);
    else
        small = image.clone();
    cv::Mat filtered;
    if (rows == cv::Range::all()) {
        // The colour sigma runs from 20 at strength 0 to 90 at strength 1, so stronger smoothing
        // also levels larger colour differences.
        cv::bilateralFilter(small, filtered, 9, 70 * strength + 20, 7, cv::BORDER_DEFAULT);
    } else {
        // The copy's rows the enlargement reads for `rows`; the filter takes the rows around
        // them from the copy itself (a part of an image borders on the rest of it).
        const double down = double(small.rows) / image.rows;
        // The limits also bound ranges that callers widened past the picture's edge. With 4000
        // rows reduced to 1024, rows 1000 to 2000 become 256 to 512 plus the cubic reach on both
        // sides.
        const int top = std::max(0, int(std::floor(rows.start * down)) - retouch::kCubicReach);
        const int bottom = std::min(small.rows, int(std::ceil(rows.end * down)) + retouch::kCubicReach);
        // The full height is kept so that the enlargement maps rows as it would for the whole
        // copy. Rows outside the filtered part stay black, so the result holds for `rows` only.
        filtered = cv::Mat::zeros(small.size(), small.type());
        if (top < bottom) {
            cv::Mat part;
            cv::bilateralFilter(small.rowRange(top, bottom), part, 9, 70 * strength + 20, 7, cv::BORDER_DEFAULT);
            part.copyTo(filtered.rowRange(top, bottom));
        }
    }
    small.release();
    cv::Mat base = retouch::fullSize(image.size(), image.type());
    cv::resize(filtered, base, image.size(), 0, 0, cv::INTER_CUBIC);
    filtered.release();
    const double ds = std::max(1.0, longest / 1500.0);
    // The window is odd and reaches three times `ds` to each side: a long side of 3000 gives 13.
    // Strength lowers the texture share, so a keep of 0.2 becomes 0.1 at strength 1.
    return retouch::withTexture(base, image, 2 * int(std::ceil(3 * ds)) + 1, ds, keep * (1 - 0.5 * strength), rows);
}

// The wider blur of _blendFlattened decides the reach. This 0.04 must match the coarse sigma
// there, or callers would prepare too few rows of S.
int AiRetouch::_flatteningReach(const cv::Mat& s) { return retouch::gaussReach(0.04 * longSide(s)); }

void AiRetouch::_blendFlattened(cv::Mat& c, const cv::Mat& s, double share, const cv::Mat& mask, double amount) {
    const int longest = longSide(s);
    const cv::Range rows = retouch::rowsReached(mask);
    // Structure between these two sigmas is what gets flattened: 40 and 160 pixels at a long side
    // of 4000. Finer detail and broad shading stay.
    const cv::Mat fine = _gauss(s, 0.01 * longest, rows), coarse = _gauss(s, 0.04 * longest, rows);
    _blendBands(c, mask, amount, [&](cv::Range rows, cv::Mat& flat, engine::BandScratch& scratch) {
        cv::Mat structure = scratch.rows(1, CV_32FC3, rows.size());
        cv::subtract(fine.rowRange(rows), coarse.rowRange(rows), structure);
        // Where fine is 120 and coarse 100, a share of 0.8 takes 16 off S.
        cv::addWeighted(s.rowRange(rows), 1, structure, -share, 0, flat);
    });
}

namespace {

// `rows` widened by `reach` on either side.
cv::Range widened(cv::Range rows, int reach) { return {rows.start - reach, rows.end + reach}; }

}  // namespace

void AiRetouch::_smoothSkin(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                            const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const cv::Mat mask = retouch::softMask(analysis, kSkin, c.size());
    const cv::Mat smooth = _smoothSurface(image, f.skinSmooth, clamp01(f.textureKeep), retouch::rowsReached(mask));
    // The amount acts twice, in the filter and in the blend. The factor 0.9 keeps at least a tenth
    // of C at full strength.
    _blendInto(c, smooth, mask, 0.9 * clamp01(f.skinSmooth));
}

void AiRetouch::_evenToneAndShine(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const int longest = longSide(c);
    const cv::Mat mask = retouch::softMask(analysis, kSkin, c.size());
    const cv::Range rows = retouch::rowsReached(mask);
    if (f.evenTone > 0) {
        // The band between the two blurs holds blotches and redness; texture and shading stay.
        const cv::Mat fine = _gauss(c, 0.012 * longest, rows), coarse = _gauss(c, 0.05 * longest, rows);
        // Both blurs are complete before the blend writes over C, so one band's result can't leak
        // into the next.
        _blendBands(c, mask, clamp01(f.evenTone), [&](cv::Range rows, cv::Mat& even, engine::BandScratch& scratch) {
            cv::Mat blotches = scratch.rows(1, CV_32FC3, rows.size());
            cv::subtract(fine.rowRange(rows), coarse.rowRange(rows), blotches);
            cv::addWeighted(c.rowRange(rows), 1, blotches, -0.75, 0, even);
        });
    }
    if (f.shine > 0) {
        // Blurred after the evening step, so shine is measured against the tone C has now.
        const cv::Mat around = _gauss(c, 0.008 * longest, rows);
        // Only skin brighter than grey 170 is touched, fully from 230 up.
        const cv::Mat weight =
            retouch::inBands(mask.size(), CV_32F, [&](cv::Range rows, cv::Mat& target, engine::BandScratch& scratch) {
                cv::Mat grey = scratch.rows(0, CV_32F, rows.size());
                cv::cvtColor(c.rowRange(rows), grey, cv::COLOR_BGR2GRAY);
                // Maps grey 170 to 0, 200 to 0.5 and 230 to 1; the two limits below cut off the
                // rest.
                grey.convertTo(grey, CV_32F, 1.0 / 60, -170.0 / 60);
                cv::max(grey, 0, grey);
                cv::min(grey, 1, grey);
                cv::multiply(mask.rowRange(rows), grey, target);
            });
        _blendBands(c, weight, clamp01(f.shine), [&](cv::Range rows, cv::Mat& matte, engine::BandScratch& scratch) {
            cv::Mat shine = scratch.rows(1, CV_32FC3, rows.size());
            cv::subtract(c.rowRange(rows), around.rowRange(rows), shine);
            cv::max(shine, 0, shine);
            // The factor above 1 brings highlights slightly below their surroundings: 240 against
            // 220 becomes 216.
            cv::addWeighted(c.rowRange(rows), 1, shine, -1.2, 0, matte);
        });
    }
}

void AiRetouch::_faceRegionStage(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                                 const PhotoAnalysis& analysis) {
    const std::optional<cv::Mat> regions = _faceRegions(analysis.faces(), adjustments, c.cols, c.rows);
    if (!regions) return;
    const cv::Mat skin = retouch::softMask(analysis, kFaceSkin, c.size());
    const cv::Mat weight = retouch::product(*regions, skin);
    // The blend amount is 1 because the regions already carry each effect's own amount.
    _blendInto(c, _smoothSurface(image, 1, 0.2, retouch::rowsReached(weight)), weight, 1);
    const double eyeBags = adjustments.fields().eyeBags;
    if (eyeBags <= 0) return;
    // The eye bags alone, at the same weights: smoothed above, now lifted too.
    const std::optional<cv::Mat> bags =
        _faceRegions(analysis.faces(), Adjustments({.eyeBags = eyeBags}), c.cols, c.rows);
    _blendBands(c, retouch::product(*bags, skin), 1, [&](cv::Range rows, cv::Mat& lifted, engine::BandScratch&) {
        // A gain with a small offset: 100 becomes 107.
        c.rowRange(rows).convertTo(lifted, CV_32F, 1.04, 3);
    });
}

void AiRetouch::_clothWrinkles(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                               const PhotoAnalysis& analysis) {
    const cv::Mat mask = retouch::softMask(analysis, kClothes, c.size());
    const cv::Range rows = retouch::rowsReached(mask);
    // _blendFlattened blurs this picture, so it reads rows beyond the mask's own; without the
    // widening the blur would take in rows that were never filtered.
    const cv::Mat smooth = _smoothSurface(image, 1, 0.15, widened(rows, _flatteningReach(c)));
    _blendFlattened(c, smooth, 0.8, mask, clamp01(adjustments.fields().clothWrinkle));
}

void AiRetouch::_lines(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                       const PhotoAnalysis& analysis) {
    const std::optional<cv::Mat> regions =
        RetouchExtra::lineRegions(analysis.faces(), adjustments, c.cols, c.rows, false);
    if (!regions) return;
    // The line regions serve as the weight directly, with no skin mask multiplied in.
    _blendInto(c, _smoothSurface(image, 1, 0.15, retouch::rowsReached(*regions)), *regions, 1);
}

void AiRetouch::_cleanBackground(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                                 const PhotoAnalysis& analysis) {
    const cv::Mat mask = retouch::softMask(analysis, kBackground, c.size(), kBackgroundFeather);
    const cv::Range rows = retouch::rowsReached(mask);
    // A keep of 0 returns no fine texture, unlike the clothes, which get some back.
    const cv::Mat smooth = _smoothSurface(image, 1, 0, widened(rows, _flatteningReach(c)));
    _blendFlattened(c, smooth, 0.9, mask, clamp01(adjustments.fields().bgClean));
}

void AiRetouch::_smoothClothes(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                               const PhotoAnalysis& analysis) {
    const double amount = adjustments.fields().clothSmooth;
    const cv::Mat mask = retouch::softMask(analysis, kClothes, c.size());
    // The amount sets the filter strength, the blend and, through _smoothSurface, the texture: at
    // 0.4 the share of 0.25 drops to 0.2.
    _blendInto(c, _smoothSurface(image, amount, 0.25, retouch::rowsReached(mask)), mask, clamp01(amount));
}
