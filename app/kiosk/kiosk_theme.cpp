/*
 * Defines the built-in skins of the guest screens as data and turns the chosen one into themes.
 * The make functions fill one table, which is built once and then handed out by reference.
 * current() picks an entry by id, from the account's report or the booth's own setting. screens()
 * and shooting() then build a theme from that entry and attach its skin, which is how skinOf later
 * finds it from a widget.
 */
#include "app/kiosk/kiosk_theme.h"

#include <algorithm>

#include "app/l10n/tr.h"

namespace {

// The skin that current() falls back to. Its default-made KioskSkin and missing colours leave
// screens() with no overrides, so the guest screens get the plain light theme. As darkShooting is
// set, shooting() builds a separate dark theme.
KioskTheme makeClassic() {
    return {
        .id = QStringLiteral("classic"),
        .englishName = QStringLiteral("Classic"),
        .englishDescription = QStringLiteral("White and black, the photos are the colour. For every studio."),
        .skin = {},
        .colors = std::nullopt,
        .darkShooting = true,
        .customerStyle = true,
    };
}

// The border of 2 and the shadow moved by (5, 5) both take `ink`, so cardDecoration draws them in
// one colour. Without a wordmark face the wordmark uses the display face. At size 60 its axes come
// out as "wght" 900, "opsz" 60, "SOFT" 100, "WONK" 1. darkShooting is off, so the shooting screen
// shares the theme of the other screens.
KioskTheme makeVelmoor() {
    return {
        .id = QStringLiteral("velmoor"),
        .englishName = QStringLiteral("Velmoor"),
        .englishDescription =
            QStringLiteral("Dusty pink and cocoa, cream cards, a serif wordmark. Velmoor’s own design."),
        .skin =
            {
                .screenSet = KioskScreens::velmoor,
                .lifted = true,
                .backdrop = QColor(0xFFDFA4B0),
                .backdropGlow = QColor(0xFFF0C3CB),
                .cardFill = QColor(0xFFFFF9FA),
                .ink = QColor(0xFF3D2118),
                .cardBorderWidth = 2,
                .cardRadius = 22,
                .liftOffset = QPointF(5, 5),
                .controlRadius = 16,
                .buttonFill = QColor(0xFFE8B1BD),
                .displayFont = QStringLiteral("VelmoorSerif"),
                .displayAxes = {{QStringLiteral("SOFT"), 100}, {QStringLiteral("WONK"), 1}},
                .bodyFont = QStringLiteral("VelmoorSans"),
                .wordmark = QStringLiteral("Velmoor:"),
                .tagline = QStringLiteral("SELFBOOTH & SELF STUDIO"),
                .wordmarkFont = std::nullopt,
                .gradientStart = QColor(0xFFDFA4B0),
                .gradientEnd = QColor(0xFFC77B8B),
                .studioLabel = QStringLiteral("SELF STUDIO"),
                .footer = QStringLiteral("VELMOOR STUDIO · ENTER YOUR CODE TO START"),
                .thanks = QStringLiteral("THANK YOU FOR SHOOTING WITH VELMOOR"),
                .decor = KioskDecor::none,
            },
        .colors =
            StudioColors{
                .background = QColor(0xFFF0C3CB),
                .surface = QColor(0xFFFFF9FA),
                .panel = QColor(0xFFF9EBEE),
                .line = QColor(0xFFE8B1BD),
                .text = QColor(0xFF3D2118),
                .textMuted = QColor(0xFF6B4A40),
                .accent = QColor(0xFF3D2118),
                .onAccent = QColor(0xFFFFF9FA),
                .accentSoft = QColor(0xFFF9EBEE),
                .inverse = QColor(0xFF3D2118),
                .onInverse = QColor(0xFFFFF9FA),
                .success = QColor(0xFF3F8A58),
                .warning = QColor(0xFF9A4E12),
                .danger = QColor(0xFFB8322A),
            },
        .darkShooting = false,
        .customerStyle = false,
    };
}

// With no backdrop colour, backdropDecoration gives none. The zero border and offset leave cards
// flat, and without a card fill they take the palette's `surface`, at radius 22. The wordmark has
// its own face, so wordmarkStyle sets it at normal weight and skips the display axes and letter
// spacing.
KioskTheme makeChristmas() {
    return {
        .id = QStringLiteral("christmas"),
        .englishName = QStringLiteral("Christmas"),
        .englishDescription = QStringLiteral(
            "Pine green with falling snow, gift tags, baubles and polaroids. For the holidays."),
        .skin =
            {
                .screenSet = KioskScreens::christmas,
                .lifted = false,
                .backdrop = std::nullopt,
                .backdropGlow = std::nullopt,
                .cardFill = std::nullopt,
                .ink = std::nullopt,
                .cardBorderWidth = 0,
                .cardRadius = 22,
                .liftOffset = QPointF(0, 0),
                .controlRadius = 99,
                .buttonFill = std::nullopt,
                .displayFont = QStringLiteral("VelmoorSerif"),
                .displayAxes = {},
                .bodyFont = QStringLiteral("VelmoorSans"),
                .wordmark = QStringLiteral("Merry Christmas"),
                .tagline = std::nullopt,
                .wordmarkFont = QStringLiteral("KioskScript"),
                .gradientStart = QColor(0xFFE3D2AE),
                .gradientEnd = QColor(0xFFB3202A),
                .studioLabel = std::nullopt,
                .footer = std::nullopt,
                .thanks = std::nullopt,
                .decor = KioskDecor::none,
            },
        .colors =
            StudioColors{
                .background = QColor(0xFFFFF8EC),
                .surface = QColor(0xFFFFF8EC),
                .panel = QColor(0xFFF6EBD6),
                .line = QColor(0xFFE3D2AE),
                .text = QColor(0xFF0F3527),
                .textMuted = QColor(0xFF5A6B5E),
                .accent = QColor(0xFF0F3527),
                .onAccent = QColor(0xFFFFF8EC),
                .accentSoft = QColor(0xFFF6EBD6),
                .inverse = QColor(0xFF0F3527),
                .onInverse = QColor(0xFFFFF8EC),
                .success = QColor(0xFF2F7D4F),
                .warning = QColor(0xFFB0640E),
                .danger = QColor(0xFFB3202A),
            },
        .darkShooting = false,
        .customerStyle = true,
    };
}

}  // namespace

const std::vector<KioskTheme>& KioskTheme::all() {
    // The order matters twice: it is the picker's order, and classic(), velmoor() and christmas()
    // index into it. Append a new skin at the end, or adjust those indexes with it.
    static const std::vector<KioskTheme> themes{makeClassic(), makeVelmoor(), makeChristmas()};
    return themes;
}

const KioskTheme& KioskTheme::classic() { return all()[0]; }
const KioskTheme& KioskTheme::velmoor() { return all()[1]; }
const KioskTheme& KioskTheme::christmas() { return all()[2]; }

const KioskTheme& KioskTheme::current(const QString& themeId, const std::optional<BoothAccount>& account) {
    // A blank theme reported by the server names none, so the booth's own choice holds.
    const bool reported = account && account->themeInUse && !account->themeInUse->kiosk.trimmed().isEmpty();
    // The account's report wins even when its id is unknown here. With "velmoor" set on the booth
    // and an unknown id reported, the result is the classic skin, not Velmoor.
    const QString id = reported ? account->themeInUse->kiosk : themeId;
    const auto& themes = all();
    const auto found = std::find_if(themes.begin(), themes.end(), [&](const KioskTheme& t) { return t.id == id; });
    // Either way the reference points into the static table, so callers may keep it for the life
    // of the program.
    return found != themes.end() ? *found : classic();
}

Theme KioskTheme::screens() const {
    // An empty optional leaves that part to buildTheme. Velmoor passes its palette, "VelmoorSans"
    // and radius 16; the classic skin passes nothing.
    Theme theme = buildTheme(Brightness::light, true,
                             {.colors = colors, .fontFamily = skin.bodyFont, .radius = skin.controlRadius});
    // buildTheme receives only the colours, face and radius, so the skin has to be attached here.
    // Without it skinOf would return the default-made skin and the decoration would be lost.
    theme.skin = skin;
    return theme;
}

Theme KioskTheme::shooting() const {
    if (!darkShooting) return screens();
    // The skin's colours and control radius are left out here; only the body face carries over to
    // the dark theme.
    Theme theme = buildTheme(Brightness::dark, true, {.fontFamily = skin.bodyFont});
    theme.skin = skin;
    return theme;
}

// Translated on each call, because the shared table holds the English text.
QString KioskTheme::name() const { return l10n::tr(englishName); }

QString KioskTheme::description() const { return l10n::tr(englishDescription); }

QString KioskTheme::preview(const QString& variant) const {
    // The id doubles as the file name's prefix, so changing an id means renaming its pictures too.
    return QStringLiteral("assets/themes/") + id + QLatin1Char('_') + variant + QStringLiteral(".jpg");
}
