#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "app/kiosk/kiosk_skin.h"
#include "app/services/booth/studio_records.h"
#include "app/ui/theme/theme.h"

// One skin of the booth's guest screens: its screen set, colours and faces, whether the
// shooting screen is dark and whether guests choose a style. Every built-in skin is open to
// every studio.
struct KioskTheme {
    QString id;  // the kiosk setting `themeId`
    QString englishName;
    QString englishDescription;  // one line for the skin picker
    KioskSkin skin;
    std::optional<StudioColors> colors;  // none: the default light set
    bool darkShooting = false;
    bool customerStyle = false;  // guests choose a style

    static const KioskTheme& classic();
    static const KioskTheme& velmoor();
    static const KioskTheme& christmas();
    // The built-in skins in the picker's order.
    static const std::vector<KioskTheme>& all();

    // The skin to use: the kiosk theme the studio's account reports as in use when it reports
    // one, else `themeId`; the classic skin when no built-in skin has that id.
    static const KioskTheme& current(const QString& themeId, const std::optional<BoothAccount>& account);

    // The theme of the guest screens, carrying the skin.
    Theme screens() const;
    // The theme of the shooting screen: the dark kiosk theme in the skin's body face when
    // the skin shoots dark, else screens().
    Theme shooting() const;

    QString name() const;
    QString description() const;
    // The asset path of a preview picture, such as "assets/themes/velmoor_welcome.jpg".
    QString preview(const QString& variant) const;
};
