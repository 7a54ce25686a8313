#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <span>
#include <vector>

#include "app/engine/ai/photo_analysis.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/engine/bands.h"

class Adjustments;

// The portrait retouch: one photo, its recipe and its analysis in, the retouched photo out.
// Phase A edits the 8-bit image (shape, eyes, blemishes, red-eye, whites, teeth); phase B lays
// every other effect over a float copy C through soft masks. The smoothing stages take their
// smoothed picture from the phase-A image, so none smooths what another painted. Static, no
// state; every temporary lives only as long as its stage.
class AiRetouch {
public:
    AiRetouch() = delete;

    static constexpr std::array<ai::Segment, 2> kSkin = {ai::Segment::faceSkin, ai::Segment::bodySkin};
    static constexpr std::array<ai::Segment, 1> kBackdrop = {ai::Segment::background};
    // The background's masks are feathered wider than the default.
    static constexpr double kBackdropFeather = 0.006;

    // `image` is CV_8UC3 BGR; the result is a new image of its size. Amounts and faces from
    // outside are first bounded (retouch_inputs.h). OpenCV's errors pass to the caller.
    static cv::Mat apply(cv::Mat image, const Adjustments& adjustments, const PhotoAnalysis& analysis);

private:
    friend struct AiRetouchInternals;
    // The other retouch operations share the bounded Gaussian and the blend.
    friend class Makeup;
    friend class RetouchExtra;

    // A Gaussian of any sigma (at least 0.8) whose kernel never exceeds 61 taps at full size;
    // only `rows` of it when given (retouch_filters.h).
    static cv::Mat _gauss(const cv::Mat& image, double sigma, cv::Range rows = cv::Range::all());
    // The background blur: sigma `fraction` of the long side, computed at most 640 pixels long.
    static cv::Mat _fastBlur(const cv::Mat& image, double fraction);
    // base + (target - base) x mask x amount, on CV_32FC3 images and a CV_32F mask.
    static cv::Mat _blend(const cv::Mat& base, const cv::Mat& target, const cv::Mat& mask, double amount);
    // The same blend written over `base`, band by band: the stages' C = _blend(C, ...) without
    // a new full-size image (whose pages the system would fault in afresh each time). A band
    // the mask leaves out throughout keeps its pixels.
    static void _blendInto(cv::Mat& base, const cv::Mat& target, const cv::Mat& mask, double amount);
    // The same blend of a target made band by band: `fill(rows, target, scratch)` writes the
    // target's rows of `base`'s type (scratch slots from 1 on are its own), so a stage's
    // full-size target never exists. A band the mask leaves out throughout keeps its pixels
    // and makes no target.
    template <typename Fill>
    static void _blendBands(cv::Mat& base, const cv::Mat& mask, double amount, Fill&& fill);
    // The feathered wrinkle and eye-bag ovals of every face at width x height (CV_32F), each at
    // its amount; none without faces or without any of those amounts.
    static std::optional<cv::Mat> _faceRegions(const std::vector<Face>& faces, const Adjustments& adjustments,
                                               int width, int height);
    // Soft discs over the eyes (CV_32F).
    static cv::Mat _eyeMask(const std::vector<Face>& faces, int width, int height);

    // Small dark spots of the classes `on` inpainted away; eyes, nose and mouth kept out of the
    // search when `protectFeatures`. A new image; without a spot, a copy.
    static cv::Mat _removeBlemishes(const cv::Mat& image, const PhotoAnalysis& analysis, double amount,
                                    std::span<const ai::Segment> on = kSkin, bool protectFeatures = true);
    // A bilateral base (at most 1024 pixels long) with a share `keep` of the fine texture added
    // back: CV_32FC3 of the image's size, not clamped; only `rows` of it when given.
    static cv::Mat _smoothSurface(const cv::Mat& image, double strength, double keep,
                                  cv::Range rows = cv::Range::all());

    // Cheeks and jaw of every face pulled toward the nose line; a new image.
    static cv::Mat _slimFaces(const cv::Mat& image, const std::vector<Face>& faces, double amount);
    static double _smoothstep(double t);

    // The phase-B stages: each blends onto C what it computes from `image`, the phase-A
    // result, or from C itself.
    static void _smoothSkin(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                            const PhotoAnalysis& analysis);
    static void _evenToneAndShine(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _faceRegionStage(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                                 const PhotoAnalysis& analysis);
    static void _clothWrinkles(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                               const PhotoAnalysis& analysis);
    static void _lines(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _cleanBackground(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                                 const PhotoAnalysis& analysis);
    static void _smoothClothes(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                               const PhotoAnalysis& analysis);
    static void _brightenEyes(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _background(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    // The colour, finish, stubble, grey-hair, sky, balance and bokeh stages.
    static void _skinTone(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _skinFinish(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _hair(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _stubble(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                         const PhotoAnalysis& analysis);
    static void _greyHair(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _sky(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _balanceBackground(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    static void _bokeh(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis);
    // S with 0.8 or 0.9 (`share`) of its band of medium-sized structure taken out, blended
    // over C through `mask` at `amount` band by band, so the flattened S never exists whole;
    // the mask's rows read S's rows within _flatteningReach around them.
    static void _blendFlattened(cv::Mat& c, const cv::Mat& s, double share, const cv::Mat& mask, double amount);
    static int _flatteningReach(const cv::Mat& s);
};

template <typename Fill>
void AiRetouch::_blendBands(cv::Mat& base, const cv::Mat& mask, double amount, Fill&& fill) {
    engine::forEachBand(base, [&](cv::Range rows, engine::BandScratch& scratch) {
        const cv::Mat weight = mask.rowRange(rows);
        if (cv::countNonZero(weight) == 0) return;
        cv::Mat target = scratch.rows(0, base.type(), rows.size());
        fill(rows, target, scratch);
        retouch::blendRows(base.rowRange(rows), target, weight, amount);
    });
}
