// Which panel counts a photo's edit as its own, read from the photo's edit, look and pixels.
#include "app/ui/panels/studio_panel.h"

#include <gtest/gtest.h>
#include <limits>

#include "app/l10n/tr.h"

namespace {

// Pins down when isActiveOn counts a photo's edit for a panel, then the order, names and dividers
// of the panel list. The first two tests build a Photo in memory through photoWith and ask about
// one panel at a time, so no file is read and no widget is made. The last test walks kStudioPanels
// once and compares whole lists, so a panel added, moved or renamed shows up there.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row of the table: `fields` and `lookId` make the photo, `what` names the row when it fails.
// `lookId` stands last with a default so that rows without a look can leave it out.
struct ActiveCase {
    const char* what;
    StudioPanel panel;
    AdjustmentFields fields;
    bool active;
    std::optional<QString> lookId = std::nullopt;
};

// Wraps the fields in an edit record as they are, so values out of range and values that are not
// numbers reach isActiveOn. The date is null and nothing marks the pixels as changed, which is why
// the eraser row expects false.
Photo photoWith(const AdjustmentFields& fields, std::optional<QString> lookId = std::nullopt) {
    return Photo("/photos/a.jpg", QDateTime(), EditRecordEntry{.adjustments = Adjustments(fields), .lookId = lookId});
}

TEST(StudioPanelTest, EachPanelIsActiveOnlyOnTheEditsItMakes) {
    // The rows separate two rules. Two-sided values count when they differ from 0, so a contrast
    // of -0.2 and a NaN exposure are active. One-sided values count only above 0, so a grain of
    // -0.5 and a NaN skinSmooth are not, as NaN > 0 is false. Lists count by length: a curve needs
    // five knots and a frame four values. Settings that only qualify another edit, such as
    // textureKeep or a lipstick colour, are not active by themselves.
    const ActiveCase cases[] = {
        {"no edit, presets", StudioPanel::looks, {}, false},
        {"a look", StudioPanel::looks, {}, true, "mine-1"},
        {"exposure", StudioPanel::adjust, {.exposure = 0.3}, true},
        {"exposure not a number", StudioPanel::adjust, {.exposure = kNaN}, true},
        {"negative contrast", StudioPanel::adjust, {.contrast = -0.2}, true},
        {"an HSL band", StudioPanel::adjust, {.hsl = {{HslBand::red, HslAdjust(0.1, 0, 0)}}}, true},
        {"a zero HSL band", StudioPanel::adjust, {.hsl = {{HslBand::red, HslAdjust(0, 0, 0)}}}, false},
        {"negative grain", StudioPanel::adjust, {.grain = -0.5}, false},
        {"grain", StudioPanel::adjust, {.grain = 0.5}, true},
        {"negative vignette", StudioPanel::adjust, {.vignette = -0.5}, true},
        {"a curve of five knots", StudioPanel::adjust, {.curveG = {0, 0.2, 0.5, 0.75, 1}}, true},
        {"a curve of three knots", StudioPanel::adjust, {.curveG = {0, 0.5, 1}}, false},
        {"a portrait edit is not adjust", StudioPanel::adjust, {.skinSmooth = 0.5}, false},
        {"colour match", StudioPanel::colorMatch, {.matchStats = {1, 2, 3, 4, 5, 6}, .matchStrength = 0.9}, true},
        {"colour match at 0", StudioPanel::colorMatch, {.matchStats = {1, 2, 3, 4, 5, 6}}, false},
        {"skin smoothing", StudioPanel::portrait, {.skinSmooth = 0.4}, true},
        {"skin smoothing not a number", StudioPanel::portrait, {.skinSmooth = kNaN}, false},
        {"negative smile", StudioPanel::portrait, {.smile = -0.3}, false},
        {"contour", StudioPanel::portrait, {.contour = 0.2}, true},
        {"hair hue", StudioPanel::portrait, {.hairHue = -0.1}, true},
        {"iris hue not a number", StudioPanel::portrait, {.irisHue = kNaN}, true},
        {"a skin finish", StudioPanel::portrait, {.skinTexture = 2}, true},
        {"texture kept only", StudioPanel::portrait, {.textureKeep = 0.9}, false},
        {"finish amount and make-up colours only", StudioPanel::portrait,
         {.lipstickColor = 0xFF112233, .skinTextureAmount = 0.7, .eyeshadowColor = 0xFF445566}, false},
        {"clothes smoothing", StudioPanel::clothing, {.clothSmooth = 0.3}, true},
        {"clothes blemishes", StudioPanel::clothing, {.clothBlemish = 0.3}, true},
        {"a lens blur only", StudioPanel::smart, {.bgBokeh = 0.4}, true},
        {"darker background", StudioPanel::smart, {.bgLight = -0.2}, true},
        {"a background colour", StudioPanel::smart, {.bgColor = 0xFF00FF00}, true},
        {"a sky style", StudioPanel::smart, {.skyStyle = 3}, true},
        {"negative background blur", StudioPanel::smart, {.bgBlur = -0.2}, false},
        {"liquify", StudioPanel::liquify, {.liquify = true}, true},
        {"no liquify", StudioPanel::liquify, {.exposure = 1}, false},
        {"a ratio", StudioPanel::crop, {.crop = CropRatio::r4x5}, true},
        {"a frame of four values", StudioPanel::crop, {.frame = {0.1, 0.1, 0.5, 0.5}}, true},
        {"a frame of three values", StudioPanel::crop, {.frame = {0.1, 0.1, 0.5}}, false},
        {"a quarter turn", StudioPanel::crop, {.rotation = 1}, true},
        {"a straightening angle", StudioPanel::crop, {.angle = -1.5}, true},
        {"lens distortion", StudioPanel::crop, {.lensDistortion = 0.1}, true},
        {"a vertical flip", StudioPanel::crop, {.flipV = true}, true},
        {"the pixels untouched", StudioPanel::eraser, {.exposure = 1}, false},
    };
    // EXPECT rather than ASSERT lets the loop go on after a failing row, so one run reports all
    // the wrong rows.
    for (const ActiveCase& c : cases)
        EXPECT_EQ(isActiveOn(c.panel, photoWith(c.fields, c.lookId)), c.active) << c.what;
}

TEST(StudioPanelTest, TheToolsWithoutAnEditOfTheirOwnAreNeverActive) {
    // Carries a look and edits that the presets, Adjust, Crop, Portrait and Liquify panels would
    // claim, so a false below is not owed to an empty photo.
    const Photo edited = photoWith({.exposure = 1, .crop = CropRatio::r1x1, .skinSmooth = 1, .liquify = true}, "mine-1");
    for (StudioPanel panel : {StudioPanel::idPhoto, StudioPanel::history, StudioPanel::camera, StudioPanel::booth})
        EXPECT_FALSE(isActiveOn(panel, edited)) << label(panel).toStdString();
}

TEST(StudioPanelTest, TheRailOrderLabelsAndDividers) {
    l10n::setVietnamese(false);
    QStringList labels, shortLabels;
    std::vector<StudioPanel> closingGroups;
    // One walk fills all three lists, so labels, short labels and dividers are checked in the same
    // order as kStudioPanels.
    for (StudioPanel panel : kStudioPanels) {
        labels << label(panel);
        shortLabels << shortLabel(panel);
        if (dividerAfter(panel)) closingGroups.push_back(panel);
    }
    EXPECT_EQ(labels, QStringList({"Presets", "Adjust", "AI Color Match", "Portrait", "Smart Eraser", "Clothing Beautify",
                                   "AI Tools", "ID Photo", "Liquify", "Crop", "History", "Tethered Capture",
                                   "Self-portrait Booth"}));
    EXPECT_EQ(shortLabels, QStringList({"Presets", "Adjust", "Color", "Portrait", "Eraser", "Clothing", "AI Tools",
                                        "ID Photo", "Liquify", "Crop", "History", "Tether", "Booth"}));
    // Dividers after these two split the thirteen panels into groups of six, four and three.
    EXPECT_EQ(closingGroups, (std::vector<StudioPanel>{StudioPanel::clothing, StudioPanel::crop}));
    EXPECT_EQ(iconOf(StudioPanel::colorMatch), Icon::palette);
    // Joins both lists, 26 texts in all. A text that comes back unchanged counts as lacking its
    // Vietnamese entry, so a translation spelled like the English would fail here.
    for (const QString& text : labels + shortLabels)
        EXPECT_NE(l10n::inVietnamese(text), text) << text.toStdString() << " has its Vietnamese entry";
}

}  // namespace
