/*
 * Brings retouch amounts and face geometry into fixed ranges, returning new objects and leaving
 * the inputs as they were.
 */
#include "app/engine/ai/retouch_inputs.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAmountLimit = 10;
constexpr double kLowestFraction = -2, kHighestFraction = 3;
constexpr double kLargestBox = 3;
constexpr double kHueTurn = 360;

double boundedAmount(double amount) {
    // NaN is tested first because clamp would pass it through; infinities become 10 or -10.
    return std::isnan(amount) ? 0.0 : std::clamp(amount, -kAmountLimit, kAmountLimit);
}

double fraction(double v) { return std::clamp(v, kLowestFraction, kHighestFraction); }

}  // namespace

namespace retouch {

Adjustments boundedAmounts(const Adjustments& adjustments) {
    AdjustmentFields f = adjustments.fields();
    for (const auto amount : kAiAmountsAboveZero) f.*amount = boundedAmount(f.*amount);
    for (const auto amount : kAiAmountsNonZero) f.*amount = boundedAmount(f.*amount);
    // Read from the untouched input, so the loops above cannot affect it. fmod keeps the sign: 725
    // becomes 5 and -400 becomes -40.
    f.hairHue = std::isfinite(adjustments.fields().hairHue) ? std::fmod(adjustments.fields().hairHue, kHueTurn) : 0.0;
    f.textureKeep = boundedAmount(f.textureKeep);
    f.skinTextureAmount = boundedAmount(f.skinTextureAmount);
    return Adjustments(std::move(f));
}

Face boundedFace(const Face& face) {
    std::array<FacePoint, 5> landmarks = face.landmarks();
    for (FacePoint& p : landmarks) p = {fraction(p.x), fraction(p.y)};
    // Position and size are limited separately, so a right or bottom edge can still reach 6.
    return Face(fraction(face.x()), fraction(face.y()), std::clamp(face.w(), 0.0, kLargestBox),
                std::clamp(face.h(), 0.0, kLargestBox), landmarks);
}

PhotoAnalysis boundedFaces(const PhotoAnalysis& analysis) {
    std::vector<Face> faces;
    faces.reserve(analysis.faces().size());
    // Order and count are kept, so a face's index means the same before and after.
    for (const Face& face : analysis.faces()) faces.push_back(boundedFace(face));
    return analysis.withFaces(std::move(faces));
}

}  // namespace retouch
