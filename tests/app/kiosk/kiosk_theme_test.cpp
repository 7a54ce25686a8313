/*
 * Pins down the built-in kiosk skins: their order, field values and colour sets, which one is
 * chosen from the booth's setting and the account, and the themes built from them for the screens
 * and for shooting. Field values of many types are turned into text, so one table can compare the
 * three skins side by side. The later tests build on that table: they expect the skin's colours,
 * font and radius to turn up again in the finished themes. Tests that read translated text set the
 * language before each reading, because it outlasts a loop pass.
 */
#include "app/kiosk/kiosk_theme.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "app/l10n/tr.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// The text() overloads let the compiler pick the conversion from a field's type, and an optional
// without a value reads "none". HexArgb writes the alpha first, so an opaque colour comes out as
// "#ffdfa4b0" and a change in its opacity would show.
QString text(const std::optional<QColor>& colour) {
    return colour ? colour->name(QColor::HexArgb) : QStringLiteral("none");
}
QString text(const QString& value) { return value; }
QString text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("none")); }
QString text(const std::optional<qreal>& value) { return value ? QString::number(*value) : QStringLiteral("none"); }
QString text(qreal value) { return QString::number(value); }
QString text(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }
QString text(QPointF offset) { return QStringLiteral("(%1, %2)").arg(offset.x()).arg(offset.y()); }
// QMap iterates in key order, so the result does not depend on how the axes were inserted: SOFT at
// 100 and WONK at 1 always read "SOFT 100, WONK 1".
QString text(const QMap<QString, qreal>& axes) {
    QStringList entries;
    for (auto axis = axes.cbegin(); axis != axes.cend(); ++axis)
        entries << axis.key() + QLatin1Char(' ') + QString::number(axis.value());
    return entries.isEmpty() ? QStringLiteral("none") : entries.join(QStringLiteral(", "));
}
QString text(KioskScreens screens) {
    switch (screens) {
    case KioskScreens::shared: return QStringLiteral("shared");
    case KioskScreens::velmoor: return QStringLiteral("velmoor");
    case KioskScreens::christmas: return QStringLiteral("christmas");
    }
    // Reached only by a value outside the listed ones. The empty text matches no row of the table,
    // so such a value fails the comparison.
    return {};
}

// One row of the skins' table: a field read as text, and its value in each built-in skin.
struct FieldRow {
    const char* field;
    std::function<QString(const KioskTheme&)> read;
    const char* classic;
    const char* velmoor;
    const char* christmas;
};

// Expands to two initialisers of a FieldRow, the label and the reader. The expression has to use
// the name `t`, which is the lambda's parameter, and its type selects the text() overload. A field
// of a new type needs an overload first.
#define FIELD(name, expression) name, [](const KioskTheme& t) { return text(expression); }

TEST(KioskTheme, TheBuiltInSkinsComeInThePickersOrderWithTheirTables) {
    const std::vector<KioskTheme>& all = KioskTheme::all();
    // Stops the test on a wrong count, since the indexes below would otherwise reach past the end.
    ASSERT_EQ(all.size(), 3u);
    // Addresses are compared, not values: classic(), velmoor() and christmas() have to return the
    // very elements of all(), so callers can hold references to them.
    EXPECT_EQ(&all[0], &KioskTheme::classic());
    EXPECT_EQ(&all[1], &KioskTheme::velmoor());
    EXPECT_EQ(&all[2], &KioskTheme::christmas());

    const FieldRow rows[] = {
        {FIELD("id", t.id), "classic", "velmoor", "christmas"},
        {FIELD("name", t.englishName), "Classic", "Velmoor", "Christmas"},
        {FIELD("description", t.englishDescription),
         "White and black, the photos are the colour. For every studio.",
         "Dusty pink and cocoa, cream cards, a serif wordmark. Velmoor’s own design.",
         "Pine green with falling snow, gift tags, baubles and polaroids. For the holidays."},
        {FIELD("darkShooting", t.darkShooting), "yes", "no", "no"},
        {FIELD("customerStyle", t.customerStyle), "yes", "no", "yes"},
        {FIELD("screenSet", t.skin.screenSet), "shared", "velmoor", "christmas"},
        {FIELD("lifted", t.skin.lifted), "no", "yes", "no"},
        {FIELD("backdrop", t.skin.backdrop), "none", "#ffdfa4b0", "none"},
        {FIELD("backdropGlow", t.skin.backdropGlow), "none", "#fff0c3cb", "none"},
        {FIELD("cardFill", t.skin.cardFill), "none", "#fffff9fa", "none"},
        {FIELD("ink", t.skin.ink), "none", "#ff3d2118", "none"},
        {FIELD("cardBorderWidth", t.skin.cardBorderWidth), "0", "2", "0"},
        {FIELD("cardRadius", t.skin.cardRadius), "4", "22", "22"},
        {FIELD("liftOffset", t.skin.liftOffset), "(0, 0)", "(5, 5)", "(0, 0)"},
        {FIELD("controlRadius", t.skin.controlRadius), "none", "16", "99"},
        {FIELD("buttonFill", t.skin.buttonFill), "none", "#ffe8b1bd", "none"},
        {FIELD("displayFont", t.skin.displayFont), "none", "VelmoorSerif", "VelmoorSerif"},
        {FIELD("displayAxes", t.skin.displayAxes), "none", "SOFT 100, WONK 1", "none"},
        {FIELD("bodyFont", t.skin.bodyFont), "none", "VelmoorSans", "VelmoorSans"},
        {FIELD("wordmark", t.skin.wordmark), "none", "Velmoor:", "Merry Christmas"},
        {FIELD("tagline", t.skin.tagline), "none", "SELFBOOTH & SELF STUDIO", "none"},
        {FIELD("wordmarkFont", t.skin.wordmarkFont), "none", "none", "KioskScript"},
        {FIELD("gradientStart", t.skin.gradientStart), "none", "#ffdfa4b0", "#ffe3d2ae"},
        {FIELD("gradientEnd", t.skin.gradientEnd), "none", "#ffc77b8b", "#ffb3202a"},
        {FIELD("studioLabel", t.skin.studioLabel), "none", "SELF STUDIO", "none"},
        {FIELD("footer", t.skin.footer), "none", "VELMOOR STUDIO · ENTER YOUR CODE TO START", "none"},
        {FIELD("thanks", t.skin.thanks), "none", "THANK YOU FOR SHOOTING WITH VELMOOR", "none"},
    };
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.field);
        // The expected texts are UTF-8 and some hold characters outside ASCII, such as the curly
        // apostrophe and the middle dot, so they are decoded explicitly.
        EXPECT_EQ(row.read(all[0]), QString::fromUtf8(row.classic));
        EXPECT_EQ(row.read(all[1]), QString::fromUtf8(row.velmoor));
        EXPECT_EQ(row.read(all[2]), QString::fromUtf8(row.christmas));
    }
    // The value is the same for the three skins, so one check over the list takes the place of a
    // row.
    for (const KioskTheme& theme : all) EXPECT_EQ(theme.skin.decor, KioskDecor::none);
}

#undef FIELD

TEST(KioskTheme, VelmoorAndChristmasBringTheirColourSetsAndClassicTakesTheDefault) {
    using Role = QColor StudioColors::*;
    struct Row {
        const char* role;
        // A pointer to member lets one row name a colour once and read it from both sets.
        Role member;
        // Written as 0xAARRGGBB. fromRgba() keeps the alpha byte, which fromRgb() would ignore, so
        // opacity is compared too.
        QRgb velmoor, christmas;
    };
    const Row rows[] = {
        {"background", &StudioColors::background, 0xFFF0C3CB, 0xFFFFF8EC},
        {"surface", &StudioColors::surface, 0xFFFFF9FA, 0xFFFFF8EC},
        {"panel", &StudioColors::panel, 0xFFF9EBEE, 0xFFF6EBD6},
        {"line", &StudioColors::line, 0xFFE8B1BD, 0xFFE3D2AE},
        {"text", &StudioColors::text, 0xFF3D2118, 0xFF0F3527},
        {"textMuted", &StudioColors::textMuted, 0xFF6B4A40, 0xFF5A6B5E},
        {"accent", &StudioColors::accent, 0xFF3D2118, 0xFF0F3527},
        {"onAccent", &StudioColors::onAccent, 0xFFFFF9FA, 0xFFFFF8EC},
        {"accentSoft", &StudioColors::accentSoft, 0xFFF9EBEE, 0xFFF6EBD6},
        {"inverse", &StudioColors::inverse, 0xFF3D2118, 0xFF0F3527},
        {"onInverse", &StudioColors::onInverse, 0xFFFFF9FA, 0xFFFFF8EC},
        {"success", &StudioColors::success, 0xFF3F8A58, 0xFF2F7D4F},
        {"warning", &StudioColors::warning, 0xFF9A4E12, 0xFFB0640E},
        {"danger", &StudioColors::danger, 0xFFB8322A, 0xFFB3202A},
    };
    EXPECT_FALSE(KioskTheme::classic().colors);
    // The loop below dereferences both optionals, so the test has to stop here if either is empty.
    ASSERT_TRUE(KioskTheme::velmoor().colors);
    ASSERT_TRUE(KioskTheme::christmas().colors);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.role);
        EXPECT_EQ((*KioskTheme::velmoor().colors).*row.member, QColor::fromRgba(row.velmoor));
        EXPECT_EQ((*KioskTheme::christmas().colors).*row.member, QColor::fromRgba(row.christmas));
    }
}

// Without an id the account is there but reports no theme in use, which is a different case from
// having no account.
BoothAccount accountUsing(std::optional<QString> kioskTheme) {
    BoothAccount account;
    account.studioName = QStringLiteral("Lumen");
    if (kioskTheme) account.themeInUse = BoothAccount::Themes{*kioskTheme, QStringLiteral("classic")};
    return account;
}

TEST(KioskTheme, TheAccountsThemeInUseWinsOverTheSettingAndAnUnknownIdGivesClassic) {
    struct Case {
        const char* themeId;
        std::optional<BoothAccount> account;
        const char* expected;
    };
    // The account's id is taken before the setting and is final even when unknown: setting
    // "velmoor" with account "neon" gives "classic", not "velmoor". Only a missing or blank report
    // lets the setting decide, and an unknown or empty setting then gives "classic" as well.
    const Case cases[] = {
        {"velmoor", std::nullopt, "velmoor"},
        {"christmas", std::nullopt, "christmas"},
        {"classic", std::nullopt, "classic"},
        {"neon", std::nullopt, "classic"},
        {"", std::nullopt, "classic"},
        {"velmoor", accountUsing(std::nullopt), "velmoor"},
        {"classic", accountUsing(QStringLiteral("christmas")), "christmas"},
        {"velmoor", accountUsing(QStringLiteral("christmas")), "christmas"},
        {"neon", accountUsing(QStringLiteral("velmoor")), "velmoor"},
        {"velmoor", accountUsing(QStringLiteral("neon")), "classic"},
        // A blank report names no theme: the booth's own setting holds.
        {"christmas", accountUsing(QStringLiteral(" ")), "christmas"},
    };
    for (const Case& c : cases) {
        // Names the failing pair, for example "neon / velmoor"; a dash stands for no reported
        // theme.
        SCOPED_TRACE(std::string(c.themeId) + " / " +
                     (c.account && c.account->themeInUse ? c.account->themeInUse->kiosk.toStdString() : "-"));
        EXPECT_EQ(KioskTheme::current(QString::fromUtf8(c.themeId), c.account).id, QString::fromUtf8(c.expected));
    }
}

TEST(KioskTheme, ScreensAreTheLightKioskThemeInTheSkinsColoursFaceAndRadius) {
    struct Case {
        const KioskTheme& theme;
        StudioColors colours;
        // The radius of the finished theme, which for Velmoor and Christmas is the skin's
        // controlRadius, 16 and 99. Classic sets none and ends up with 4.
        qreal radius;
    };
    for (const Case& c : {Case{KioskTheme::classic(), StudioColors::light(), 4},
                          Case{KioskTheme::velmoor(), *KioskTheme::velmoor().colors, 16},
                          Case{KioskTheme::christmas(), *KioskTheme::christmas().colors, 99}}) {
        SCOPED_TRACE(c.theme.id.toStdString());
        const Theme screens = c.theme.screens();
        EXPECT_EQ(screens.brightness, Brightness::light);
        EXPECT_TRUE(screens.kiosk);
        EXPECT_EQ(screens.colors, c.colours);
        EXPECT_EQ(screens.metrics.radius, c.radius);
        EXPECT_EQ(screens.text.bodyMedium.size, 14);  // the kiosk sizing
        // An assertion, because the next line dereferences the optional.
        ASSERT_TRUE(screens.skin);
        EXPECT_EQ(*screens.skin, c.theme.skin);
    }
    EXPECT_EQ(KioskTheme::velmoor().screens().text.bodyMedium.font.family(), QStringLiteral("VelmoorSans"));
    const QFont classicFace = KioskTheme::classic().screens().text.bodyMedium.font;
    // The mask records which font attributes were set explicitly. With neither family bit set, the
    // family is left to the font the widgets inherit. Looking at family() would not show this, as
    // it names a default family even when none was set.
    EXPECT_FALSE(classicFace.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved));
}

TEST(KioskTheme, OnlyClassicShootsInTheDarkDefaultSet) {
    const Theme classic = KioskTheme::classic().shooting();
    EXPECT_EQ(classic.brightness, Brightness::dark);
    EXPECT_TRUE(classic.kiosk);
    // Only brightness and colours turn dark for shooting. The radius of 4 and the skin below are
    // the same as on the other screens.
    EXPECT_EQ(classic.colors, StudioColors::dark());
    EXPECT_EQ(classic.metrics.radius, 4);
    ASSERT_TRUE(classic.skin);
    EXPECT_EQ(*classic.skin, KioskTheme::classic().skin);

    // Pointers, since an initializer list cannot hold references and values would copy the themes.
    for (const KioskTheme* theme : {&KioskTheme::velmoor(), &KioskTheme::christmas()}) {
        SCOPED_TRACE(theme->id.toStdString());
        const Theme shooting = theme->shooting();
        EXPECT_EQ(shooting.brightness, Brightness::light);
        EXPECT_EQ(shooting.colors, *theme->colors);
        // Measured against the theme's own screens(), so the two stay equal if a skin's radius is
        // changed.
        EXPECT_EQ(shooting.metrics.radius, theme->screens().metrics.radius);
        EXPECT_EQ(shooting.text.bodyMedium.font.family(), QStringLiteral("VelmoorSans"));
        ASSERT_TRUE(shooting.skin);
        EXPECT_EQ(*shooting.skin, theme->skin);
    }
}

TEST(KioskTheme, NameAndDescriptionSpeakTheInterfaceLanguage) {
    struct Case {
        const KioskTheme& theme;
        const char* name;
        const char* vietnameseName;
        const char* vietnameseDescription;
    };
    for (const Case& c : {
             Case{KioskTheme::classic(), "Classic", "Cổ điển",
                  "Trắng và đen, màu sắc là của những tấm ảnh. Dành cho mọi studio."},
             Case{KioskTheme::velmoor(), "Velmoor", "Velmoor",
                  "Hồng phấn và nâu ca cao, thẻ màu kem, chữ thương hiệu có chân. Thiết kế riêng của Velmoor."},
             Case{KioskTheme::christmas(), "Christmas", "Giáng sinh",
                  "Xanh lá thông với tuyết rơi, thẻ quà, quả châu và ảnh polaroid. Dành cho mùa lễ hội."},
         }) {
        SCOPED_TRACE(c.name);
        // The previous pass ended in Vietnamese, so without this the second and third skins would
        // have their English texts read in the wrong language.
        l10n::setVietnamese(false);
        EXPECT_EQ(c.theme.name(), QString::fromUtf8(c.name));
        // Compared with the field itself, whose wording the skins' table already checks. The
        // Vietnamese wording is spelled out here.
        EXPECT_EQ(c.theme.description(), c.theme.englishDescription);
        l10n::setVietnamese(true);
        EXPECT_EQ(c.theme.name(), QString::fromUtf8(c.vietnameseName));
        EXPECT_EQ(c.theme.description(), QString::fromUtf8(c.vietnameseDescription));
    }
}

TEST(KioskTheme, PreviewNamesTheSkinsPictureOfAVariant) {
    // The path joins the id and the variant: "velmoor" and "welcome" give velmoor_welcome.jpg.
    // Only the text is compared, so the test does not need the picture to exist.
    EXPECT_EQ(KioskTheme::velmoor().preview(QStringLiteral("welcome")),
              QStringLiteral("assets/themes/velmoor_welcome.jpg"));
    EXPECT_EQ(KioskTheme::classic().preview(QStringLiteral("shooting")),
              QStringLiteral("assets/themes/classic_shooting.jpg"));
}

}  // namespace
