#include "app/ui/theme/icon_font.h"

#include "app/ui/theme/bundled_font.h"
#include "app/ui/theme/font_size.h"

namespace {

// Made by tools/icon_font/make_icon_font.py, which names the files and families.
QString loadFamily(const char* fileName, const char* family) {
    addBundledFont(QLatin1String(fileName));
    return QLatin1String(family);
}

}  // namespace

QFont iconFont(qreal size, bool filled) {
    static const QString outlined =
        loadFamily("material-symbols-rounded-300-20-outlined.ttf", "Material Symbols Rounded 300 20");
    static const QString solid =
        loadFamily("material-symbols-rounded-300-20-filled.ttf", "Material Symbols Rounded 300 20 Filled");
    QFont font(filled ? solid : outlined);
    setLogicalPixelSize(font, size);
    // A missing glyph stays missing instead of coming from some other installed font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}
