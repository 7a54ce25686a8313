#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "app/services/booth/online_orders.h"
#include "app/services/booth/studio_records.h"

struct KioskTheme;

// Where one skin stands with the studio: whether it is the booth's skin and the customer
// pages' skin now, and where the studio may use it when the server says so.
struct ThemeUse {
    bool boothTheme = false;
    bool customerPagesTheme = false;
    // None: the server reports no places for the skin.
    std::optional<BoothAccount::Places> places;

    // `themeId` is the kiosk setting; the account the kiosk's last known one.
    static ThemeUse of(const KioskTheme& theme, const QString& themeId, const std::optional<BoothAccount>& account);

    // Without a report a skin serves the booths and not the customer pages.
    bool usableOnBooths() const { return places ? places->kiosk : true; }
    bool usableOnCustomerPages() const { return places ? places->guest : false; }
    bool usableFor(OnlineOrders::ThemeTarget target) const;
    // The target an apply dialog starts on: both places, else the booths, else the customer
    // pages (which the server then decides about).
    OnlineOrders::ThemeTarget firstTarget() const;

    // The places where the skin is in use, translated: "Booths", then "Customer pages".
    QStringList inUse() const;
    // Where the skin may be used, each place marked " ✓" where it is in use; empty without
    // a report.
    QString placesLine() const;
};
