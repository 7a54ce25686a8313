#pragma once

#include <QString>

// The icons the screens draw, each the code point of its glyph in the rounded Material
// Symbols font (named as the font names it). The bundled font files in assets/fonts/ hold
// exactly these glyphs: after adding an entry here, run tools/icon_font/make_icon_font.py,
// which reads this list, and commit the fonts it rewrites.
enum class Icon : char32_t {
    add = 0xE145,
    celebration = 0xEA65,
    checkCircle = 0xF0BE,
    close = 0xE5CD,
    compare = 0xE3B9,
    compareArrows = 0xE915,
    download = 0xF090,
    edit = 0xF097,
    expandMore = 0xE5CF,
    filterAlt = 0xEF4F,
    flag = 0xF0C6,
    folder = 0xE2C7,
    image = 0xE3F4,
    info = 0xE88E,
    newReleases = 0xE8D7,
    photoCamera = 0xE412,
    photoCameraFront = 0xEF69,
    priorityHigh = 0xE645,
    radioButtonChecked = 0xE837,
    radioButtonUnchecked = 0xE836,
    restartAlt = 0xF053,
    star = 0xF09A,
    swapVert = 0xE8D5,
    tune = 0xE429,
    viewCarousel = 0xE8EB,
    wifi = 0xE63E,
};

// The icon as text in an icon font.
inline QString iconText(Icon icon) {
    const auto codePoint = static_cast<char32_t>(icon);
    return QString::fromUcs4(&codePoint, 1);
}
