#include "app/kiosk/kiosk_fonts.h"

#include <QFont>
#include <QString>
#include <initializer_list>
#include <mutex>

#include "app/ui/theme/bundled_font.h"

namespace {

struct KioskFace {
    const char* name;    // as the skins write it
    const char* family;  // as the font files name it
    std::initializer_list<const char*> files;
};

void registerFace(const KioskFace& face) {
    for (const char* file : face.files) addBundledFont(QLatin1String(file));
    QFont::insertSubstitution(QLatin1String(face.name), QLatin1String(face.family));
}

}  // namespace

void registerKioskFonts() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const KioskFace& face : {
                 KioskFace{"VelmoorSerif", "Vollkorn",
                           {"Vollkorn-Regular.ttf", "Vollkorn-Medium.ttf", "Vollkorn-SemiBold.ttf",
                            "Vollkorn-Bold.ttf", "Vollkorn-ExtraBold.ttf", "Vollkorn-Black.ttf"}},
                 KioskFace{"VelmoorSans", "Inter",
                           {"Inter-Regular.otf", "Inter-Medium.otf", "Inter-SemiBold.otf", "Inter-Bold.otf",
                            "Inter-ExtraBold.otf", "Inter-Black.otf"}},
                 KioskFace{"KioskScript", "Dancing Script", {"DancingScript-Regular.otf"}},
             })
            registerFace(face);
    });
}
