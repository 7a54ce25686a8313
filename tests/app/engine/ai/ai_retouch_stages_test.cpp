// Each stage of the portrait retouch on the drawn portrait: it leaves every pixel outside its
// mask or region as it was, changes the inside the stage's way, and changes more at a larger
// amount.
#include <gtest/gtest.h>

#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>

#include "app/engine/ai/ai_retouch.h"
#include "app/engine/ai/retouch_extra.h"
#include "app/models/adjustments.h"
#include "../image_checks.h"
#include "portrait_fixture.h"

namespace {

using enginetest::sameBytes;
using portrait::Point;
using Segment = ai::Segment;

constexpr int kWidth = 600, kHeight = 450;
// Width comes first. The 4:3 shape is why radii below carry a factor of 4 / 3: r of the width is r
// x 600 pixels, and that is r x 600 / 450 of the height.
const cv::Size kSize(kWidth, kHeight);

// Where a stage may act (CV_8U, 255 inside), made from the analysis as the stage makes it.
using Region = std::function<cv::Mat(const PhotoAnalysis&)>;
// How far the stage went its way from `before` to `after`: above 0 when it did.
using Way = std::function<double(const cv::Mat& after, const cv::Mat& before)>;

// The comparison yields 255 for even the faintest weight, so a feathered rim counts as inside.
cv::Mat nonZero(const cv::Mat& mask) { return mask > 0; }

// The feather has to equal the stage's own, or changed rim pixels would count as outside. The
// lambda captures by value because it runs long after this call has returned.
Region segments(std::vector<Segment> classes, double feather = 0.004) {
    return [=](const PhotoAnalysis& a) { return nonZero(a.mask(classes, kWidth, kHeight, feather)); };
}

// A hard segment grown by a few pixels: the reach of a fill inside it.
Region grown(std::vector<Segment> classes) {
    // With no feather the mask is cut at 0.5. An empty kernel means 3 x 3, so four iterations grow
    // it by 4 pixels.
    return [=](const PhotoAnalysis& a) {
        cv::Mat hard = a.mask(classes, kWidth, kHeight, 0) > 0.5;
        cv::dilate(hard, hard, cv::Mat(), cv::Point(-1, -1), 4);
        return hard;
    };
}

// Rectangles (in fractions) around each of the points, half sizes rx, ry.
Region around(std::vector<Point> points, double rx, double ry) {
    // The analysis is not read, so the region depends on the points alone. A thickness of -1 fills
    // the rectangles, and overlapping ones simply merge.
    return [=](const PhotoAnalysis&) {
        cv::Mat region = cv::Mat::zeros(kSize, CV_8U);
        for (const Point& p : points)
            cv::rectangle(region, portrait::at({p.x - rx, p.y - ry}, kSize), portrait::at({p.x + rx, p.y + ry}, kSize),
                          cv::Scalar(255), -1);
        return region;
    };
}

cv::Mat box(const Point& p, double rx, double ry) { return around({p}, rx, ry)(portrait::analysis()); }

// Channels are in BGR order: 0 blue, 1 green, 2 red. An empty `where` gives a mean of 0, so a
// measuring spot that misses its target shows no change and fails the test instead of passing it.
double meanIn(const cv::Mat& image, const cv::Mat& where, int channel) { return cv::mean(image, where)[channel]; }

double lumaIn(const cv::Mat& image, const cv::Mat& where) {
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey, where)[0];
}

// The energy of the fine detail: what a 5 x 5 blur takes out.
double detailIn(const cv::Mat& image, const cv::Mat& where) {
    // The grey becomes float before the subtraction, because bytes would cut negative differences
    // off at 0. Squaring then keeps dark and light detail from cancelling out.
    cv::Mat grey, blurred;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, blurred, cv::Size(5, 5), 0);
    cv::Mat detail = grey - blurred;
    return cv::mean(detail.mul(detail), where)[0];
}

// The energy of the medium-sized structure: blotches, not texture.
double blotchesIn(const cv::Mat& image, const cv::Mat& where) {
    // The difference of two blurs is a band: at 600 pixels wide the sigmas are 7.2 and 30 pixels,
    // so finer texture and broader shading both drop out. A size of (0, 0) lets OpenCV derive the
    // kernel from the sigma.
    cv::Mat grey, fine, coarse;
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, fine, cv::Size(0, 0), 0.012 * kWidth);
    cv::GaussianBlur(grey, coarse, cv::Size(0, 0), 0.05 * kWidth);
    cv::Mat band = fine - coarse;
    return cv::mean(band.mul(band), where)[0];
}

// Channel 1 of HSV is the saturation, 0 to 255 for byte images.
double saturationIn(const cv::Mat& image, const cv::Mat& where) {
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    return cv::mean(hsv, where)[1];
}

// `where` is a function rather than a mask, so the patch is drawn when the way is measured and not
// when the table of cases is built.
Way lighter(std::function<cv::Mat()> where) {
    return
        [=](const cv::Mat& after, const cv::Mat& before) { return lumaIn(after, where()) - lumaIn(before, where()); };
}
// The operands are swapped against `lighter`, so that a result above 0 still means the stage went
// its way.
Way darker(std::function<cv::Mat()> where) {
    return
        [=](const cv::Mat& after, const cv::Mat& before) { return lumaIn(before, where()) - lumaIn(after, where()); };
}
// Measures the drop in detail energy, which says nothing about a change of the mean level.
Way smoother(std::function<cv::Mat()> where) {
    return [=](const cv::Mat& after, const cv::Mat& before) {
        return detailIn(before, where()) - detailIn(after, where());
    };
}

// Each erosion step takes one pixel off the segment, keeping the measurement away from its rim,
// where a feathered mask is only partly on.
cv::Mat hardSegment(Segment s, int erosion = 6) {
    cv::Mat hard = portrait::analysis().mask(std::vector<Segment>{s}, kWidth, kHeight, 0) > 0.5;
    cv::erode(hard, hard, cv::Mat(), cv::Point(-1, -1), erosion);
    return hard;
}

// A band from x 0.4 to 0.6 and y 0.44 to 0.50, cut to face skin so that no other segment enters
// the mean.
cv::Mat cheeks() { return hardSegment(Segment::faceSkin) & box({0.5, 0.47}, 0.1, 0.03); }

// A spot's darkness below the skin around it, in grey levels.
Way spotGone(Point spot) {
    // Reads just the few pixels at the spot's centre. The skin around it is not measured, so a
    // rise there stands for the spot fading into it.
    return [=](const cv::Mat& after, const cv::Mat& before) {
        const cv::Mat centre = box(spot, 0.001, 0.001);
        return lumaIn(after, centre) - lumaIn(before, centre);
    };
}

// Skin pixels in the rows 60 % of the way from the eye line to the face's bottom.
double skinWidth(const cv::Mat& image) {
    // The eye line is 0.36 and the bottom 0.64 + 0.2 x 0.44 = 0.728, so the rows centre on 0.36 +
    // 0.6 x 0.368 = 0.5808, about row 261.
    const cv::Mat rows = box({0.5, 0.36 + 0.6 * (0.64 + 0.2 * 0.44 - 0.36)}, 0.3, 0.005);
    cv::Mat skin;
    // Skin is found by its BGR colour and not by the segment map, because the map stays as it was
    // while the picture is warped. The count covers several rows, so it compares two images but is
    // no width in pixels.
    cv::inRange(image, cv::Scalar(130, 155, 195), cv::Scalar(170, 195, 235), skin);
    return cv::countNonZero(skin & rows);
}

cv::Mat pupils() { return around({portrait::kEyes[0], portrait::kEyes[1]}, 0.003, 0.003)(portrait::analysis()); }
cv::Mat whites() { return around({{0.415, 0.36}, {0.585, 0.36}}, 0.005, 0.005)(portrait::analysis()); }
cv::Mat teeth() { return box({0.5, 0.54}, 0.02, 0.004); }
// Eroded by 12 pixels, twice the default, so the subject's outline does not add to the detail or
// colour measured here.
cv::Mat background() { return hardSegment(Segment::background, 12); }

// One row of the tables below. The test checks the region and the way with `some`, and uses `more`
// just to compare the total change.
struct StageCase {
    std::string name;
    AdjustmentFields some;
    AdjustmentFields more;
    // Must cover whatever `some` changes; a single changed pixel outside it fails the case.
    Region region;
    Way way;
    // False for a choice rather than an amount: "more" is then not larger.
    bool graded = true;
};

// GoogleTest finds this by argument lookup and prints the name on a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Segment> kSkin = {Segment::faceSkin, Segment::bodySkin};
const std::vector<Point> kEyePoints = {portrait::kEyes[0], portrait::kEyes[1]};

// The ovals are multiplied by the face skin mask, so their parts off the skin count as outside.
// `f` needs an amount that draws an oval, or value() throws.
Region faceRegions(const AdjustmentFields& f) {
    return [=](const PhotoAnalysis& a) {
        const cv::Mat skin = a.mask(std::vector<Segment>{Segment::faceSkin}, kWidth, kHeight);
        return nonZero(AiRetouchInternals::faceRegions(a.faces(), Adjustments(f), kWidth, kHeight).value().mul(skin));
    };
}

// The final false asks for the line regions that the amounts in `f` choose; the beard region
// further down passes true with no amounts.
Region lines(const AdjustmentFields& f) {
    return [=](const PhotoAnalysis& a) {
        return nonZero(RetouchExtra::lineRegions(a.faces(), Adjustments(f), kWidth, kHeight, false).value());
    };
}

// Builds the rows of the first table. The ways are named here before use, and each is written so
// that a positive number means the intended direction.
std::vector<StageCase> stageCases() {
    const Way narrower = [](const cv::Mat& after, const cv::Mat& before) {
        return skinWidth(before) - skinWidth(after);
    };
    // Counts dark pixels in a square around each eye: a magnified iris covers more of them. The
    // squares keep dark hair or clothes elsewhere out of the count.
    const Way largerIris = [](const cv::Mat& after, const cv::Mat& before) {
        const cv::Mat eyes = around({portrait::kEyes[0], portrait::kEyes[1]}, 0.03, 0.03)(portrait::analysis());
        const auto iris = [&](const cv::Mat& image) {
            cv::Mat dark;
            cv::inRange(image, cv::Scalar(0, 0, 0), cv::Scalar(80, 100, 130), dark);
            return double(cv::countNonZero(dark & eyes));
        };
        return iris(after) - iris(before);
    };
    // Red is channel 2, read at the pupils alone.
    const Way lessRed = [](const cv::Mat& after, const cv::Mat& before) {
        return meanIn(before, pupils(), 2) - meanIn(after, pupils(), 2);
    };
    // Yellow is a lack of blue, so whiter teeth show as a rise in channel 0.
    const Way lessYellowTeeth = [](const cv::Mat& after, const cv::Mat& before) {
        return meanIn(after, teeth(), 0) - meanIn(before, teeth(), 0);
    };
    const Way greyer = [](const cv::Mat& after, const cv::Mat& before) {
        return saturationIn(before, background()) - saturationIn(after, background());
    };
    const Way moreColourful = [](const cv::Mat& after, const cv::Mat& before) {
        return saturationIn(after, background()) - saturationIn(before, background());
    };
    // The background is feathered wider, 0.006 against the default 0.004 for skin and clothes.
    const Region skin = segments(kSkin), clothes = segments({Segment::clothes}),
                 back = segments({Segment::background}, 0.006);
    // The additions of 0.002 and 0.003 are about one pixel each way, 1.2 across and 1.35 down, to
    // absorb rounding at the edge of the warp.
    const Region eyeSquares =
        around(kEyePoints, 0.17 * portrait::kBoxW + 0.002, 0.17 * portrait::kBoxW * 4 / 3 + 0.003);
    // Spans the eye line at 0.36 to 0.728, centred on 0.544. Across, it is half of 0.28 plus 0.4 x
    // 0.28 and the margin, 0.254 to either side of the middle.
    const Region slimArea =
        around({{0.5, (0.36 + 0.64 + 0.088) / 2}}, 0.28 / 2 + 0.4 * 0.28 + 0.002, (0.64 + 0.088 - 0.36) / 2 + 0.003);
    // Comes to 0.063 across and 0.043 down from the mouth's centre.
    const Region mouthArea = around({{0.5, 0.54}}, 0.6 * 0.1 + 0.003, 0.3 * 0.1 * 4 / 3 + 0.003);
    // Rectangles that enclose the ellipses. The vertical radius is a share of the box height, so
    // it needs no 4 / 3.
    const Region eyeEllipses = around(kEyePoints, 0.1 * portrait::kBoxW + 0.003, 0.045 * portrait::kBoxH + 0.003);
    // Taken from the retouch's own mask function, so this case shows that the stage stays within
    // that mask, not that the mask lies in the right place.
    const Region eyeMask = [](const PhotoAnalysis& a) {
        return nonZero(AiRetouchInternals::eyeMask(a.faces(), kWidth, kHeight));
    };
    // Patches 0.04 below the eye line of 0.36.
    const auto underEyes = [] { return around({{0.44, 0.40}, {0.56, 0.40}}, 0.01, 0.004)(portrait::analysis()); };
    const auto forehead = [] { return box({0.5, 0.25}, 0.04, 0.02); };
    const auto clothesInside = [] { return hardSegment(Segment::clothes, 8); };
    // Cut to body skin, so that neither the face nor the clothes enter the measurement.
    const auto neck = [] { return hardSegment(Segment::bodySkin, 4) & box({0.5, 0.69}, 0.04, 0.03); };
    const auto mouth = [] { return box({0.5, 0.54}, 0.05, 0.02); };
    // Rows that leave out the last field are graded. The faceRegions and lines rows draw their
    // region at amount 1 although the containment check runs at 0.5. The two bgColor recipes are
    // equal, as a colour has no larger amount.
    return {
        {"faceSlim", {.faceSlim = 0.5}, {.faceSlim = 1}, slimArea, narrower},
        {"eyeEnlarge", {.eyeEnlarge = 0.8}, {.eyeEnlarge = 1}, eyeSquares, largerIris},
        {"blemish", {.blemish = 0.3}, {.blemish = 1}, grown(kSkin), spotGone(portrait::kCheekSpots[0])},
        {"clothBlemish",
         {.clothBlemish = 0.3},
         {.clothBlemish = 1},
         grown({Segment::clothes}),
         spotGone(portrait::kClothSpot)},
        {"redEye",
         {.redEye = 0.5},
         {.redEye = 1},
         around(kEyePoints, 0.06 * 0.28 + 0.003, 0.06 * 0.28 * 4 / 3 + 0.003),
         lessRed},
        {"eyeWhiten", {.eyeWhiten = 0.5}, {.eyeWhiten = 1}, eyeEllipses, lighter(whites)},
        {"teethWhiten", {.teethWhiten = 0.5}, {.teethWhiten = 1}, mouthArea, lessYellowTeeth},
        {"skinSmooth", {.skinSmooth = 0.5}, {.skinSmooth = 1}, skin, smoother(cheeks)},
        {"evenTone",
         {.evenTone = 0.5},
         {.evenTone = 1},
         skin,
         [](const cv::Mat& after, const cv::Mat& before) {
             // The face is eroded by 10 pixels because the blurs that find blotches are wide and
             // would pick up the contrast at its edge.
             const cv::Mat face = hardSegment(Segment::faceSkin, 10);
             return blotchesIn(before, face) - blotchesIn(after, face);
         }},
        {"shine", {.shine = 0.5}, {.shine = 1}, skin, darker(cheeks)},
        {"eyeBags", {.eyeBags = 0.5}, {.eyeBags = 1}, faceRegions({.eyeBags = 1}), lighter(underEyes)},
        {"foreheadWrinkle",
         {.foreheadWrinkle = 0.5},
         {.foreheadWrinkle = 1},
         faceRegions({.foreheadWrinkle = 1}),
         lighter(forehead)},
        {"eyeWrinkle", {.eyeWrinkle = 0.5}, {.eyeWrinkle = 1}, faceRegions({.eyeWrinkle = 1}), smoother([] {
             // The patches sit beyond the outer side of each eye, at x = 0.44 - 0.0476 = 0.3924
             // and 0.56 + 0.0476 = 0.6076.
             return box({0.44 - 0.17 * 0.28, 0.365}, 0.01, 0.01) | box({0.56 + 0.17 * 0.28, 0.365}, 0.01, 0.01);
         })},
        {"nasolabial", {.nasolabial = 0.5}, {.nasolabial = 1}, faceRegions({.nasolabial = 1}), smoother([] {
             // One fold is measured, the one left of the centre line.
             return box({0.458, 0.5}, 0.008, 0.02);
         })},
        {"clothWrinkle", {.clothWrinkle = 0.5}, {.clothWrinkle = 1}, clothes, smoother(clothesInside)},
        {"neckLines", {.neckLines = 0.5}, {.neckLines = 1}, lines({.neckLines = 1}), smoother(neck)},
        {"lipLines", {.lipLines = 0.5}, {.lipLines = 1}, lines({.lipLines = 1}), smoother(mouth)},
        {"bgClean", {.bgClean = 0.5}, {.bgClean = 1}, back, smoother(background)},
        {"clothSmooth", {.clothSmooth = 0.5}, {.clothSmooth = 1}, clothes, smoother(clothesInside)},
        {"eyeBrighten", {.eyeBrighten = 0.5}, {.eyeBrighten = 1}, eyeMask, lighter(whites)},
        {"bgBlur", {.bgBlur = 0.5}, {.bgBlur = 1}, back, smoother(background)},
        {"bgLight up", {.bgLight = 0.3}, {.bgLight = 0.6}, back, lighter(background)},
        {"bgLight down", {.bgLight = -0.3}, {.bgLight = -0.6}, back, darker(background)},
        {"bgSaturation down", {.bgSaturation = -0.5}, {.bgSaturation = -1}, back, greyer},
        {"bgSaturation up", {.bgSaturation = 0.5}, {.bgSaturation = 1}, back, moreColourful},
        {"bgColor",
         {.bgColor = 0xFF204080},
         {.bgColor = 0xFF204080},
         back,
         [](const cv::Mat& after, const cv::Mat& before) {
             // The bytes of 0xFF204080 in BGR order. The summed distance to this colour must
             // shrink inside the background.
             const cv::Mat colour(before.size(), CV_8UC3, cv::Scalar(0x80, 0x40, 0x20));
             return cv::norm(before, colour, cv::NORM_L1, background()) -
                    cv::norm(after, colour, cv::NORM_L1, background());
         }},
    };
}

// The shaping, tattoo, catchlight, colour, stubble, grey-hair, sky, balance and bokeh stages.
std::vector<StageCase> finishingStageCases() {
    // Any difference counts, whatever its direction, so rows with this way show that the stage
    // acts, stays in its area and grows with the amount, but not that the shape changes as
    // intended.
    const Way moved = [](const cv::Mat& after, const cv::Mat& before) { return cv::norm(after, before, cv::NORM_L1); };
    const Region skin = segments(kSkin), back = segments({Segment::background}, 0.006),
                 hair = segments({Segment::hair});
    // The face box widened by 0.4 of its width on both sides, 0.1 of its height above and 0.6
    // below, plus about a pixel for rounding. The warps may move pixels well beyond the box.
    const auto faceArea = [](const PhotoAnalysis&) {
        cv::Mat region = cv::Mat::zeros(kSize, CV_8U);
        const double fw = portrait::kBoxW, fh = portrait::kBoxH;
        cv::rectangle(region, portrait::at({portrait::kBoxX - 0.4 * fw - 0.002, portrait::kBoxY - 0.1 * fh - 0.003}, kSize),
                      portrait::at({portrait::kBoxX + 1.4 * fw + 0.002, portrait::kBoxY + 1.6 * fh + 0.003}, kSize),
                      cv::Scalar(255), -1);
        return region;
    };
    // The cheek spots magnified: more of their dark pixels.
    const Way fullerCheeks = [](const cv::Mat& after, const cv::Mat& before) {
        // Squares of 0.02 around the two spots give a magnified spot room to grow within the
        // count.
        const cv::Mat spots = around({portrait::kCheekSpots[0], portrait::kCheekSpots[1]}, 0.02, 0.02)(portrait::analysis());
        const auto dark = [&](const cv::Mat& image) {
            cv::Mat d;
            cv::inRange(image, cv::Scalar(0, 0, 0), cv::Scalar(120, 140, 180), d);
            return double(cv::countNonZero(d & spots));
        };
        return dark(after) - dark(before);
    };
    // The margin of 0.003 takes in a thin rim beyond the tattoo. It is the same patch before and
    // after, so it dilutes the difference without turning its sign.
    const auto tattoo = [] { return box(portrait::kTattoo, portrait::kTattooHalfW + 0.003, portrait::kTattooHalfH + 0.003); };
    // Up and to the left of the first eye point, by 0.012 of the box's width and height.
    const Point catchlight = {portrait::kEyes[0].x - 0.012 * portrait::kBoxW, portrait::kEyes[0].y - 0.012 * portrait::kBoxH};
    const Region catchlights = around(kEyePoints, 0.025 * portrait::kBoxW + 0.003, 0.025 * portrait::kBoxW * 4 / 3 + 0.003);
    // Redness is red minus green, so a plain brightening that lifts both channels equally does not
    // count as less red.
    const Way lessRedAroundMouth = [](const cv::Mat& after, const cv::Mat& before) {
        const cv::Mat around = box({0.5, 0.54}, 0.07, 0.03);
        const auto red = [&](const cv::Mat& image) { return meanIn(image, around, 2) - meanIn(image, around, 1); };
        return red(before) - red(after);
    };
    // Eroded by 3 pixels, half the default.
    const auto hairInside = [] { return hardSegment(Segment::hair, 3); };
    // The hair's hue turned, as a signed shift in OpenCV's half degrees.
    const auto hueTurn = [hairInside](double sign) {
        // `sign` is 1 or -1, so one measure serves both directions and a turn the wrong way comes
        // out negative.
        return [=](const cv::Mat& after, const cv::Mat& before) {
            cv::Mat a, b;
            cv::cvtColor(after, a, cv::COLOR_BGR2HLS);
            cv::cvtColor(before, b, cv::COLOR_BGR2HLS);
            const cv::Mat where = hairInside();
            double sum = 0;
            int n = 0;
            for (int i = 0; i < a.rows; ++i)
                for (int j = 0; j < a.cols; ++j)
                    if (where.at<uchar>(i, j)) {
                        // Hue is a circle of 180 steps, so the difference is wrapped into -90 to
                        // 89. From 175 to 5 it is -170, and (-170 + 270) % 180 - 90 = 10, a small
                        // turn up across the seam. Adding 270 also keeps the left side of %
                        // positive.
                        sum += ((a.at<cv::Vec3b>(i, j)[0] - b.at<cv::Vec3b>(i, j)[0] + 270) % 180) - 90;
                        ++n;
                    }
            // With no hair pixel the result is 0 and not a division by zero, and 0 fails the test.
            return sign * sum / std::max(n, 1);
        };
    };
    const Way moreSaturatedHair = [hairInside](const cv::Mat& after, const cv::Mat& before) {
        return saturationIn(after, hairInside()) - saturationIn(before, hairInside());
    };
    const Way lessSaturatedHair = [hairInside](const cv::Mat& after, const cv::Mat& before) {
        return saturationIn(before, hairInside()) - saturationIn(after, hairInside());
    };
    // With true as the last argument a region comes back even though every amount is at its
    // default. It is cut to face skin, as for the ovals.
    const Region beard = [](const PhotoAnalysis& a) {
        const cv::Mat skin = a.mask(std::vector<Segment>{Segment::faceSkin}, kWidth, kHeight);
        return nonZero(RetouchExtra::lineRegions(a.faces(), Adjustments(), kWidth, kHeight, true).value().mul(skin));
    };
    // A patch around the centre of the drawn stubble; fading the dark hairs raises its mean.
    const auto stubble = [] {
        return box({(portrait::kStubbleLeft + portrait::kStubbleRight) / 2, (portrait::kStubbleTop + portrait::kStubbleBottom) / 2},
                   0.03, 0.01);
    };
    // Narrow patches of about one pixel to either side of each strand, so the darkening is not
    // averaged away by the hair around it.
    const auto greyStrands = [] {
        return around({{portrait::kGreyStrands[0], 0.18}, {portrait::kGreyStrands[1], 0.18}, {portrait::kGreyStrands[2], 0.18}},
                      0.002, 0.008)(portrait::analysis());
    };
    // The sky mask depends on the photo's pixels as well as on the analysis, so the picture is
    // drawn again at the size the stage sees and turned to float.
    const Region sky = [](const PhotoAnalysis& a) {
        cv::Mat c;
        portrait::picture(kWidth, kHeight).convertTo(c, CV_32F);
        // INTER_CUBIC rings a little below 0 around the sky: that too blends.
        return RetouchExtra::skyMask(c, a) != 0;
    };
    // Centred halfway down the blue band, near the left edge of the picture.
    const auto blueBand = [] { return box({0.1, portrait::kBlueBandBottom / 2}, 0.08, 0.03); };
    // Blue minus red, so merely brightening the sky does not pass as a deeper blue.
    const Way deeperBlue = [blueBand](const cv::Mat& after, const cv::Mat& before) {
        const auto blue = [&](const cv::Mat& image) { return meanIn(image, blueBand(), 0) - meanIn(image, blueBand(), 2); };
        return blue(after) - blue(before);
    };
    // Closer to the style's top colour in the blue band at the top.
    const auto toward = [blueBand](cv::Scalar top) {
        return [=](const cv::Mat& after, const cv::Mat& before) {
            const cv::Mat colour(before.size(), CV_8UC3, top);
            return cv::norm(before, colour, cv::NORM_L1, blueBand()) - cv::norm(after, colour, cv::NORM_L1, blueBand());
        };
    };
    // The background's light from left to right: its fall-off evened out.
    const Way evenerLight = [](const cv::Mat& after, const cv::Mat& before) {
        // Two patches at equal distances from the middle, cut to the background so that the person
        // does not enter the comparison.
        const cv::Mat left = background() & box({0.1, 0.5}, 0.05, 0.2), right = background() & box({0.9, 0.5}, 0.05, 0.2);
        // The absolute difference makes the measure independent of which side is the lighter one.
        const auto spread = [&](const cv::Mat& image) { return std::abs(lumaIn(image, right) - lumaIn(image, left)); };
        return spread(before) - spread(after);
    };
    // The sky styles are choices, so `some` equals `more` and the last field is false to skip the
    // comparison of amounts. skinTexture is a choice too, but its strength is a separate field,
    // which lets those rows stay graded.
    return {
        {"noseSlim", {.noseSlim = 0.5}, {.noseSlim = 1}, faceArea, moved},
        {"cheekPlump", {.cheekPlump = 0.5}, {.cheekPlump = 1}, faceArea, fullerCheeks},
        {"smile", {.smile = 0.5}, {.smile = 1}, faceArea, moved},
        {"doubleChin", {.doubleChin = 0.5}, {.doubleChin = 1}, faceArea, moved},
        {"tattoo", {.tattoo = 0.5}, {.tattoo = 1}, grown(kSkin), lighter(tattoo)},
        {"catchlight", {.catchlight = 0.5}, {.catchlight = 1}, catchlights, lighter([=] { return box(catchlight, 0.001, 0.001); })},
        {"skinUnify", {.skinUnify = 0.5}, {.skinUnify = 1}, skin, lessRedAroundMouth},
        {"skinWhiten", {.skinWhiten = 0.5}, {.skinWhiten = 1}, skin, lighter(cheeks)},
        {"Matte", {.skinTexture = 1, .skinTextureAmount = 0.5}, {.skinTexture = 1, .skinTextureAmount = 1}, skin, darker(cheeks)},
        {"Satin", {.skinTexture = 2, .skinTextureAmount = 0.5}, {.skinTexture = 2, .skinTextureAmount = 1}, skin, lighter(cheeks)},
        {"Dewy", {.skinTexture = 3, .skinTextureAmount = 0.5}, {.skinTexture = 3, .skinTextureAmount = 1}, skin, lighter(cheeks)},
        {"hairHue up", {.hairHue = 20}, {.hairHue = 40}, hair, hueTurn(1)},
        {"hairHue down", {.hairHue = -20}, {.hairHue = -40}, hair, hueTurn(-1)},
        {"hairSaturation up", {.hairSaturation = 0.5}, {.hairSaturation = 1}, hair, moreSaturatedHair},
        {"hairSaturation down", {.hairSaturation = -0.5}, {.hairSaturation = -1}, hair, lessSaturatedHair},
        // Away from the strands and the hair's edges, which the detail boost darkens beside.
        {"hairGloss", {.hairGloss = 0.5}, {.hairGloss = 1}, hair,
         lighter([] { return box({0.36, 0.3}, 0.003, 0.005) | box({0.64, 0.3}, 0.003, 0.005); })},
        {"stubble", {.stubble = 0.5}, {.stubble = 1}, beard, lighter(stubble)},
        {"whiteHair", {.whiteHair = 0.5}, {.whiteHair = 1}, hair, darker(greyStrands)},
        {"skyEnhance", {.skyEnhance = 0.5}, {.skyEnhance = 1}, sky, deeperBlue},
        {"Clear blue", {.skyStyle = 1}, {.skyStyle = 1}, sky, toward({235, 140, 60}), false},
        {"Sunset", {.skyStyle = 2}, {.skyStyle = 2}, sky, toward({150, 80, 120}), false},
        {"Dusk", {.skyStyle = 3}, {.skyStyle = 3}, sky, toward({110, 50, 40}), false},
        {"Overcast", {.skyStyle = 4}, {.skyStyle = 4}, sky, toward({205, 200, 195}), false},
        {"bgBalance", {.bgBalance = 0.5}, {.bgBalance = 1}, back, evenerLight},
        {"bgBokeh", {.bgBokeh = 0.5}, {.bgBokeh = 1}, back, smoother(background)},
    };
}

// GoogleTest builds a new fixture for each case, so no case sees pixels that another has touched.
class Stage : public testing::TestWithParam<StageCase> {
protected:
    const cv::Mat photo = portrait::picture(kWidth, kHeight);
    const PhotoAnalysis analysis = portrait::analysis();

    cv::Mat retouched(const AdjustmentFields& f) const {
        // Copies of a cv::Mat share their pixels, so the clone keeps `photo` as the untouched
        // reference whatever the retouch does to its input.
        return AiRetouch::apply(photo.clone(), Adjustments(f), analysis);
    }
};

TEST_P(Stage, KeepsWhatLiesOutsideAndGoesItsWayMoreAtALargerAmount) {
    const StageCase& c = GetParam();
    const cv::Mat some = retouched(c.some);
    // 255 where the region is 0, ready to be combined with the map of changes.
    const cv::Mat outside = c.region(analysis) == 0;
    cv::Mat changed;
    // Compared as one channel of three times the width and then folded back, so each colour value
    // gets its own 0 or 255. No tolerance: a difference of one level is a change.
    cv::compare(some.reshape(1), photo.reshape(1), changed, cv::CMP_NE);
    changed = changed.reshape(3);
    std::vector<cv::Mat> planes;
    cv::split(changed, planes);
    // A pixel counts as changed when any of its three channels differs.
    const cv::Mat anyChange = planes[0] | planes[1] | planes[2];
    // A stage that did nothing would satisfy the check for the outside, so some change is required
    // first.
    EXPECT_GT(cv::countNonZero(anyChange), 0);
    EXPECT_EQ(cv::countNonZero(anyChange & outside), 0);
    EXPECT_GT(c.way(some, photo), 0);
    // Equal recipes give equal totals, which the strict comparison would reject. bgColor is
    // exempted by its name, the sky styles by their flag.
    if (c.name != "bgColor" && c.graded) {
        const cv::Mat more = retouched(c.more);
        // The total is summed over the whole photo and all channels, so a larger amount may change
        // some pixels less as long as the sum grows.
        EXPECT_GT(cv::norm(more, photo, cv::NORM_L1), cv::norm(some, photo, cv::NORM_L1));
    }
}

// GoogleTest allows letters, digits and underscores in these names, so the spaces in names such as
// "bgLight up" are replaced. The results must stay distinct within one instantiation.
INSTANTIATE_TEST_SUITE_P(EveryStage, Stage, testing::ValuesIn(stageCases()), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

// The same test body runs on the second table. A suite instantiated twice needs a different prefix
// each time, and that also lets a name occur in both tables.
INSTANTIATE_TEST_SUITE_P(EveryFinishingStage, Stage, testing::ValuesIn(finishingStageCases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST(Retouch, AllAmountsZeroGiveEqualBytes) {
    const cv::Mat photo = portrait::picture(kWidth, kHeight);
    // Equality to the byte also rules out a harmless-looking round trip through float or another
    // colour space that shifts a level here and there.
    EXPECT_TRUE(sameBytes(AiRetouch::apply(photo.clone(), Adjustments(), portrait::analysis()), photo));
}

// An amount of 0 is the stage left out: the rest of the recipe gives the same bytes.
TEST(Retouch, AnAmountOfZeroChangesNothingOfTheRest) {
    const cv::Mat photo = portrait::picture(kWidth, kHeight);
    // The eye amount is given as 0 here and left out in the recipe below. Smoothing is on in both,
    // so the pixels do pass through the retouch instead of coming back unchanged.
    const cv::Mat with =
        AiRetouch::apply(photo.clone(), Adjustments({.skinSmooth = 0.6, .eyeBrighten = 0}), portrait::analysis());
    // Each run gets its own clone, so the second does not start from the first one's result.
    EXPECT_TRUE(
        sameBytes(with, AiRetouch::apply(photo.clone(), Adjustments({.skinSmooth = 0.6}), portrait::analysis())));
}

}  // namespace
