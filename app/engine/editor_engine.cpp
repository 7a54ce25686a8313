// The render pipeline: one decoded photo and one edit in, the edited photo out.
#include "app/engine/editor_engine.h"

#include <algorithm>
#include <opencv2/core.hpp>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/photo_analysis.h"
#include "app/engine/ai/smart_color.h"
#include "app/engine/finish.h"
#include "app/engine/liquify_field.h"
#include "app/engine/lut3d.h"
#include "app/models/adjustments.h"

namespace {

void report(const EditorEngine::StageCallback& onStage, std::string_view stage) {
    if (onStage) onStage(stage);
}

}  // namespace

// Every condition is tested before a matrix is made, so skipped stages cost nothing; after
// the geometry every stage writes into the image it is given, so at most one stage's input
// and output are alive at full size. The look comes before the tone table so that exposure,
// contrast, curves and white balance act on its output; the colour match follows every
// colour edit and the finish comes last, so no later colour operation alters the grain.
cv::Mat EditorEngine::apply(cv::Mat image, const Adjustments& adjustments,
                            const PhotoAnalysis* analysis, const LiquifyField* liquify,
                            const StageCallback& onStage, LookCache* looks) {
    const AdjustmentFields& f = adjustments.fields();

    // On the photo as decoded, whose faces the analysis found; only the picked people.
    if (analysis && adjustments.hasAi()) {
        image = AiRetouch::apply(std::move(image), adjustments, analysis->only(f.faces));
        report(onStage, "ai retouch");
    }

    // On the photo as decoded: the field is relative to the uncropped, unturned photo.
    if (liquify && !liquify->isEmpty()) {
        image = liquify->apply(image);
        report(onStage, "liquify");
    }

    image = _geometry(std::move(image), adjustments);
    report(onStage, "geometry");

    if (adjustments.hasLut()) {
        if (const auto table = looks ? looks->load(f.lut) : Lut3d::load(f.lut)) {
            table->applyInPlace(image, f.lutAmount);
            report(onStage, "look");
        }
    }

    // Both work on single pixels and write them back in place: no second full-size image.
    if (_hasTone(adjustments)) cv::LUT(image, _toneLut(adjustments), image);
    if (f.saturation != 0 || f.vibrance != 0 || adjustments.hasHsl()) _color(image, adjustments);
    report(onStage, "tone and colour");

    if (adjustments.hasColorMatch()) {
        SmartColor::match(image, f.matchStats, std::clamp(f.matchStrength, 0.0, 1.0));
        report(onStage, "colour style");
    }

    Finish::apply(image, std::clamp(f.clarity, -1.0, 1.0), std::clamp(f.vignette, -1.0, 1.0),
                  std::clamp(f.grain, 0.0, 1.0));
    report(onStage, "finish");
    return image;
}
