// The retouch's colour and finishing stages on C: skin tone and finish, hair, stubble, grey
// hair, sky, background balance and bokeh.
#include <algorithm>
#include <array>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/makeup.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/engine/ai/retouch_more.h"
#include "app/engine/ai/retouch_masks.h"
#include "app/engine/ai/retouch_pixels.h"
#include "app/models/adjustments.h"

namespace {

// Each stage builds a mask for its region at the size of the float picture C, has a helper class
// compute the changed picture, and puts the result back into C. Most blend through the mask at
// amount 1, because the strength has already gone to the helper. Grey hair and sky instead replace
// C with what their helper returns. C is input as well as output, so a stage works on what earlier
// ones left; stubble alone takes its target from the phase-A image.
constexpr std::array<ai::Segment, 1> kHair = {ai::Segment::hair};
constexpr std::array<ai::Segment, 1> kFaceSkin = {ai::Segment::faceSkin};
// Without a main face the specks are sized as on a face a quarter of the picture wide.
constexpr double kDefaultFaceShare = 0.25;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

void AiRetouch::_skinTone(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const cv::Mat mask = retouch::softMask(analysis, kSkin, c.size());
    // The helper finishes on the unchanged C before _blendInto starts writing over it.
    _blendInto(c, RetouchMore::skinTone(c, mask, clamp01(f.skinUnify), clamp01(f.skinWhiten)), mask, 1);
}

void AiRetouch::_skinFinish(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const cv::Mat mask = retouch::softMask(analysis, kSkin, c.size());
    _blendInto(c, Makeup::skinFinish(c, f.skinTexture, f.skinTextureAmount), mask, 1);
}

void AiRetouch::_hair(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    const cv::Mat mask = retouch::softMask(analysis, kHair, c.size());
    _blendInto(c, RetouchMore::hair(c, f.hairHue, f.hairSaturation, clamp01(f.hairGloss)), mask, 1);
}

void AiRetouch::_stubble(cv::Mat& c, const cv::Mat& image, const Adjustments& adjustments,
                         const PhotoAnalysis& analysis) {
    // Unlike _lines, this stage needs regions to exist: value() throws std::bad_optional_access on
    // an empty result. The product confines them to facial skin.
    const cv::Mat mask =
        retouch::product(RetouchExtra::lineRegions(analysis.faces(), adjustments, c.cols, c.rows, true).value(),
                         retouch::softMask(analysis, kFaceSkin, c.size()));
    const std::optional<Face> main = analysis.mainFace();
    // Face widths are fractions of the picture: at 4000 columns a face of 0.3 gives 1200 pixels,
    // no main face gives 1000.
    const double scale = (main ? main->w() : kDefaultFaceShare) * c.cols;
    // At full weight this target replaces what earlier stages did to C here.
    _blendInto(c, RetouchExtra::removeSpecks(image, scale), mask, clamp01(adjustments.fields().stubble));
}

void AiRetouch::_greyHair(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    c = RetouchExtra::coverGreyHair(c, retouch::softMask(analysis, kHair, c.size()), adjustments.fields().whiteHair);
}

void AiRetouch::_sky(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const AdjustmentFields& f = adjustments.fields();
    // The mask is requested from C as it stands now, before the assignment replaces it.
    c = RetouchExtra::sky(c, RetouchExtra::skyMask(c, analysis), f.skyStyle, clamp01(f.skyEnhance));
}

void AiRetouch::_balanceBackground(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const cv::Mat mask = retouch::softMask(analysis, kBackdrop, c.size(), kBackdropFeather);
    _blendInto(c, RetouchMore::balanceBackground(c, mask, adjustments.fields().bgBalance), mask, 1);
}

void AiRetouch::_bokeh(cv::Mat& c, const Adjustments& adjustments, const PhotoAnalysis& analysis) {
    const cv::Mat mask = retouch::softMask(analysis, kBackdrop, c.size(), kBackdropFeather);
    _blendInto(c, Makeup::bokeh(c, mask, clamp01(adjustments.fields().bgBokeh)), mask, 1);
}
