/*
 * Checks how a skin turns a plain text style, a palette or a rectangle into display text, card
 * decoration and backdrop, and how widgets find the skin that applies to them. The first four
 * tests call the skins directly, with sized() and velmoorAxes() building inputs and expected axes.
 * The last two install themes on small widget trees and read them through skinOf() and the
 * KioskType functions, without showing a window. Most expected numbers are written out here, so a
 * change to a theme's values has to be made in both places.
 */
#include "app/kiosk/kiosk_skin.h"

#include <QWidget>
#include <gtest/gtest.h>

#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/kiosk_type.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// QFont keeps letter spacing in steps of 1/64 pixel.
constexpr qreal spacingStep = 1.0 / 64;

// A style with a given size, or with none when the size is 0: the font and the size field are then
// left at their defaults. Red is set so that a skin which replaced the colour would be noticed.
TextStyle sized(qreal size) {
    TextStyle style;
    style.color = Qt::red;
    if (size > 0) {
        setLogicalPixelSize(style.font, size);
        style.size = size;
    }
    return style;
}

// The axes are compared as a vector, so their order counts as well as their values.
std::vector<FontAxis> velmoorAxes(qreal opticalSize) {
    return {{"wght", 900}, {"opsz", opticalSize}, {"SOFT", 100}, {"WONK", 1}};
}

// The spacing is -0.025 of the size as given, while the optical size is held within its range. At
// 200 the axis stops at 144 but the spacing is 200 × -0.025 = -5; at 6 it is 9 and -0.15. Without
// a size both use 14, giving -0.35.
TEST(KioskSkin, DisplayTakesTheDisplayFaceWithItsAxesAndTheOpticalSizeWithinNineTo144) {
    struct Case {
        const char* name;
        qreal size;  // 0: the style names none
        qreal opticalSize, spacing;
    };
    const KioskSkin& velmoor = KioskTheme::velmoor().skin;
    for (const Case& c : {Case{"large", 200, 144, -5}, Case{"tiny", 6, 9, -0.15}, Case{"no size", 0, 14, -0.35},
                          Case{"inside", 38, 38, -0.95}}) {
        SCOPED_TRACE(c.name);
        const TextStyle shown = velmoor.display(sized(c.size));
        EXPECT_EQ(shown.font.family(), QStringLiteral("VelmoorSerif"));
        EXPECT_EQ(shown.font.weight(), 900);
        // Compared within one step because the font rounds: -0.15 lies between -9/64 and -10/64
        // and cannot be held exactly.
        EXPECT_NEAR(shown.font.letterSpacing(), c.spacing, spacingStep);
        EXPECT_EQ(shown.axes, velmoorAxes(c.opticalSize));
        // The limits apply to the axis alone: a size of 200 stays 200.
        EXPECT_EQ(shown.size, c.size);
        EXPECT_EQ(shown.color, QColor(Qt::red));
    }
    // This skin sets two axes where velmoor sets four, and 60 lies within the range, so it passes
    // unchanged.
    const TextStyle christmas = KioskTheme::christmas().skin.display(sized(60));
    EXPECT_EQ(christmas.axes, (std::vector<FontAxis>{{"wght", 900}, {"opsz", 60}}));
}

TEST(KioskSkin, DisplayWithoutADisplayFaceAndWordmarkStyleWithoutAWordmarkFace) {
    // Given a weight and an axis of its own, so that what a skin keeps can be told from what it
    // replaces.
    TextStyle plain = sized(40);
    plain.font.setWeight(QFont::Medium);
    plain.axes = {{"wdth", 80}};

    const TextStyle classic = KioskTheme::classic().skin.display(plain);
    EXPECT_EQ(classic.font, plain.font);
    EXPECT_EQ(classic.axes, plain.axes);

    // Velmoor has no wordmark face, so the wordmark takes the display face with its axes, here at
    // optical size 40.
    const TextStyle velmoor = KioskTheme::velmoor().skin.wordmarkStyle(plain);
    EXPECT_EQ(velmoor.font.family(), QStringLiteral("VelmoorSerif"));
    EXPECT_EQ(velmoor.axes, velmoorAxes(40));

    // A wordmark face of its own replaces the family and sets the weight to 400 in place of
    // Medium, but leaves the axes and the letter spacing as they came.
    const TextStyle christmas = KioskTheme::christmas().skin.wordmarkStyle(plain);
    EXPECT_EQ(christmas.font.family(), QStringLiteral("KioskScript"));
    EXPECT_EQ(christmas.font.weight(), 400);
    EXPECT_EQ(christmas.axes, plain.axes);
    EXPECT_EQ(christmas.font.letterSpacing(), plain.font.letterSpacing());
}

// An absent fill or radius means the skin's own value, or the palette's surface where the skin
// names no fill.
TEST(KioskSkin, CardDecorationOfEachSkinAndTheGivenFillAndRadius) {
    const StudioColors colours = StudioColors::light();
    const QColor ink(0xFF3D2118);
    KioskSkin bordered;  // a border and a shadow with no ink take the colours' text
    bordered.cardBorderWidth = 1;
    bordered.liftOffset = QPointF(0, 3);
    struct Case {
        const char* name;
        const KioskSkin& skin;
        std::optional<QColor> fill;
        // Optional because 0 is a real radius: the last case passes 0 and expects square corners,
        // not the default of 4.
        std::optional<qreal> radius;
        CardDecoration expected;
    };
    const Case cases[] = {
        {"classic", KioskTheme::classic().skin, std::nullopt, std::nullopt, {colours.surface, 4, {}, {}}},
        {"christmas", KioskTheme::christmas().skin, std::nullopt, std::nullopt, {colours.surface, 22, {}, {}}},
        {"velmoor", KioskTheme::velmoor().skin, std::nullopt, std::nullopt,
         {QColor(0xFFFFF9FA), 22, CardBorder{2, ink}, HardShadow{{5, 5}, ink}}},
        {"velmoor, given", KioskTheme::velmoor().skin, QColor(Qt::green), 8,
         {QColor(Qt::green), 8, CardBorder{2, ink}, HardShadow{{5, 5}, ink}}},
        {"no ink", bordered, std::nullopt, 0,
         {colours.surface, 0, CardBorder{1, colours.text}, HardShadow{{0, 3}, colours.text}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CardDecoration card = c.skin.cardDecoration(colours, c.fill, c.radius);
        EXPECT_EQ(card.fill, c.expected.fill);
        EXPECT_EQ(card.radius, c.expected.radius);
        EXPECT_EQ(card.border, c.expected.border);
        EXPECT_EQ(card.shadow, c.expected.shadow);
    }
}

// The box's centre is (740, 450). The glow moves left by a tenth of the width, 128, and up by
// 0.175 of the height, 140, to (612, 310). Its radius is 1.25 of the shorter side: 800 gives 1000.
// The box starts away from the origin, so an offset that was left out would show.
TEST(KioskSkin, BackdropIsAGlowUpAndLeftOfCentreFadingToTheBackdrop) {
    const QRectF box(100, 50, 1280, 800);
    const std::optional<QRadialGradient> velmoor = KioskTheme::velmoor().skin.backdropDecoration(box);
    ASSERT_TRUE(velmoor);
    EXPECT_EQ(velmoor->center(), QPointF(100 + 640 - 128, 50 + 400 - 140));
    EXPECT_EQ(velmoor->focalPoint(), velmoor->center());
    EXPECT_DOUBLE_EQ(velmoor->radius(), 1000);
    EXPECT_EQ(velmoor->coordinateMode(), QGradient::LogicalMode);
    EXPECT_EQ(velmoor->stops(),
              (QGradientStops{{0, QColor(0xFFF0C3CB)}, {1, QColor(0xFFDFA4B0)}}));

    // With a backdrop but no glow, both stops take the backdrop's colour, so the result is flat.
    // The box is taller than wide, which proves that the shorter side sets the radius: 200 × 1.25
    // = 250.
    KioskSkin noGlow;
    noGlow.backdrop = QColor(Qt::blue);
    const std::optional<QRadialGradient> flat = noGlow.backdropDecoration(QRectF(0, 0, 200, 400));
    ASSERT_TRUE(flat);
    EXPECT_DOUBLE_EQ(flat->radius(), 250);
    EXPECT_EQ(flat->stops(), (QGradientStops{{0, QColor(Qt::blue)}, {1, QColor(Qt::blue)}}));

    // Without a backdrop colour there is no gradient at all.
    EXPECT_FALSE(KioskTheme::classic().skin.backdropDecoration(box));
    EXPECT_FALSE(KioskTheme::christmas().skin.backdropDecoration(box));
}

TEST(KioskSkin, ScreensReadTheSkinOfTheirNearestThemeElseTheFallback) {
    QWidget page;
    StudioTheme::install(&page, KioskTheme::velmoor().screens());
    // Two levels below the page, so the search has to climb past a parent that has no theme.
    auto* card = new QWidget(new QWidget(&page));
    auto* dialog = new QWidget(&page);
    // This theme carries no skin. The field inside gets the default skin and not the page's
    // velmoor one, because the search ends at the nearest theme.
    StudioTheme::install(dialog, buildTheme(Brightness::light, true));
    auto* field = new QWidget(dialog);
    QWidget loose;

    EXPECT_EQ(skinOf(card), KioskTheme::velmoor().skin);
    EXPECT_EQ(skinOf(field), KioskSkin{});
    EXPECT_EQ(skinOf(&loose), KioskSkin{});

    const KioskSkin& fallback = skinOf(&loose);
    EXPECT_EQ(fallback.screenSet, KioskScreens::shared);
    EXPECT_FALSE(fallback.lifted);
    EXPECT_EQ(fallback.cardBorderWidth, 0);
    EXPECT_EQ(fallback.cardRadius, 4);
    EXPECT_TRUE(fallback.liftOffset.isNull());
    EXPECT_TRUE(fallback.displayAxes.isEmpty());
    EXPECT_FALSE(fallback.displayFont || fallback.wordmark || fallback.backdrop || fallback.controlRadius);
}

TEST(KioskType, SixStylesInTheThemesColoursWithTheSkinsDisplayFace) {
    QWidget velmoorPage;
    StudioTheme::install(&velmoorPage, KioskTheme::velmoor().screens());
    auto* velmoor = new QWidget(&velmoorPage);
    QWidget classicPage;
    StudioTheme::install(&classicPage, KioskTheme::classic().screens());
    auto* classic = new QWidget(&classicPage);
    const StudioColors& v = *KioskTheme::velmoor().colors;
    const StudioColors c = StudioColors::light();

    using Style = TextStyle (*)(const QWidget*);
    struct Case {
        const char* name;
        Style style;
        qreal size;
        int weight;
        qreal lineHeight;  // 0: the font's own
        qreal spacing;     // in the classic skin, which has no display face
        QColor velmoorColour, classicColour;
        const char* velmoorFace;
    };
    const Case cases[] = {
        {"display", KioskType::display, 60, 900, 1.05, 0, v.text, c.text, "VelmoorSerif"},
        {"title", KioskType::title, 38, 900, 1.15, 0, v.text, c.text, "VelmoorSerif"},
        {"body", KioskType::body, 20, 400, 1.4, 0, v.textMuted, c.textMuted, "VelmoorSans"},
        {"bodyStrong", KioskType::bodyStrong, 18, 600, 1.4, 0, v.text, c.text, "VelmoorSans"},
        {"label", KioskType::label, 15, 500, 0, 1.4, v.textMuted, c.textMuted, "VelmoorSans"},
        {"small", KioskType::small, 16, 400, 1.35, 0, v.textMuted, c.textMuted, "VelmoorSans"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TextStyle inVelmoor = k.style(velmoor);
        EXPECT_EQ(inVelmoor.size, k.size);
        EXPECT_EQ(inVelmoor.font.pixelSize(), k.size);
        EXPECT_EQ(inVelmoor.font.weight(), k.weight);
        EXPECT_EQ(inVelmoor.lineHeight, k.lineHeight);
        EXPECT_EQ(inVelmoor.color, k.velmoorColour);
        EXPECT_EQ(inVelmoor.font.family(), QString::fromUtf8(k.velmoorFace));

        const TextStyle inClassic = k.style(classic);
        EXPECT_EQ(inClassic.size, k.size);
        // The heaviest weight belongs to the display face. Without one, 900 becomes 700, while the
        // lighter styles keep their weight.
        EXPECT_EQ(inClassic.font.weight(), k.weight == 900 ? 700 : k.weight);
        EXPECT_NEAR(inClassic.font.letterSpacing(), k.spacing, spacingStep);
        EXPECT_EQ(inClassic.color, k.classicColour);
        EXPECT_TRUE(inClassic.axes.empty());
        // The mask records which properties were set explicitly. No family bit means that the
        // classic skin leaves the typeface to the application's font.
        EXPECT_FALSE(inClassic.font.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved));
    }
    EXPECT_EQ(KioskType::display(velmoor).axes, velmoorAxes(60));
    // The title's 38 pixels × -0.025 give -0.95, the same rule as for display text.
    EXPECT_NEAR(KioskType::title(velmoor).font.letterSpacing(), -0.95, spacingStep);
}

}  // namespace
