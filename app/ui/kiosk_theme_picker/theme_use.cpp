/*
 * Works out where a skin is used and where it may be used, from the kiosk's setting and the last
 * known account. `of` takes a snapshot that does not follow later changes, so callers build a new
 * one each time. Present use and permitted places are kept apart: either can hold without the
 * other.
 */
#include "app/ui/kiosk_theme_picker/theme_use.h"

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"

using Target = OnlineOrders::ThemeTarget;

ThemeUse ThemeUse::of(const KioskTheme& theme, const QString& themeId, const std::optional<BoothAccount>& account) {
    ThemeUse use;
    // Compared with the skin that `KioskTheme::current` settles on from setting and account, not
    // with the raw `themeId`.
    use.boothTheme = KioskTheme::current(themeId, account).id == theme.id;
    use.customerPagesTheme = account && account->themeInUse && account->themeInUse->guest == theme.id;
    if (account) {
        const auto places = account->themePlaces.find(theme.id);
        // A skin missing from the account's map keeps `places` empty, which differs from an entry
        // that allows neither place.
        if (places != account->themePlaces.end()) use.places = places->second;
    }
    return use;
}

bool ThemeUse::usableFor(Target target) const {
    switch (target) {
    case Target::guest: return usableOnCustomerPages();
    case Target::kiosk: return usableOnBooths();
    case Target::both: return usableOnBooths() && usableOnCustomerPages();
    }
    // Reached only by a value outside the enumerators, which then counts as not usable.
    return false;
}

// Without a report this gives the booths. A report that allows neither place ends at the customer
// pages, so the result is not a promise that `usableFor` holds.
Target ThemeUse::firstTarget() const {
    if (usableFor(Target::both)) return Target::both;
    return usableOnBooths() ? Target::kiosk : Target::guest;
}

// Ignores `places`: a skin in use is listed even where the report does not allow it.
QStringList ThemeUse::inUse() const {
    QStringList where;
    if (boothTheme) where << l10n::tr(QStringLiteral("Booths"));
    if (customerPagesTheme) where << l10n::tr(QStringLiteral("Customer pages"));
    return where;
}

// With both places allowed and only the booths using the skin, the line reads "Booths ✓  ·
// Customer pages". A place that is in use but not allowed is left out.
QString ThemeUse::placesLine() const {
    if (!places) return {};
    const QString used = QStringLiteral(" ✓");
    QStringList entries;
    if (usableOnBooths()) entries << l10n::tr(QStringLiteral("Booths")) + (boothTheme ? used : QString());
    if (usableOnCustomerPages())
        entries << l10n::tr(QStringLiteral("Customer pages")) + (customerPagesTheme ? used : QString());
    return entries.join(QStringLiteral("  ·  "));
}
