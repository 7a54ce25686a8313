#pragma once

#include <QString>

// The icons the screens draw, each the code point of its glyph in the rounded Material
// Symbols font (named as the font names it). The bundled font files in assets/fonts/ hold
// exactly these glyphs: after adding an entry here, run tools/icon_font/make_icon_font.py,
// which reads this list, and commit the fonts it rewrites.
enum class Icon : char32_t {
    accountCircle = 0xF20B,
    add = 0xE145,
    addToDrive = 0xE65C,
    arrowDropDown = 0xE5C5,
    barChart = 0xE26B,
    blurOn = 0xE3A5,
    brightnessHigh = 0xE1AC,
    brightnessLow = 0xE1AD,
    camera = 0xE3AF,
    celebration = 0xEA65,
    checkCircle = 0xF0BE,
    close = 0xE5CD,
    cloudAlert = 0xF3CC,
    cloudDone = 0xE2BF,
    cloudUpload = 0xE2C3,
    compare = 0xE3B9,
    compareArrows = 0xE915,
    download = 0xF090,
    edit = 0xF097,
    error = 0xF8B6,
    expandMore = 0xE5CF,
    filterAlt = 0xEF4F,
    fitScreen = 0xEA10,
    flag = 0xF0C6,
    flip = 0xE3E8,
    folder = 0xE2C7,
    folderOpen = 0xE2C8,
    gridView = 0xE9B0,
    image = 0xE3F4,
    info = 0xE88E,
    inkEraser = 0xE6D0,
    iosShare = 0xE6B8,
    mobileVibrate = 0xE62D,
    moreVert = 0xE5D4,
    newReleases = 0xE8D7,
    photo = 0xE693,
    photoCamera = 0xE412,
    photoCameraFront = 0xEF69,
    priorityHigh = 0xE645,
    progressActivity = 0xE9D0,
    radioButtonChecked = 0xE837,
    radioButtonUnchecked = 0xE836,
    redo = 0xE15A,
    restartAlt = 0xF053,
    schedule = 0xEFD6,
    star = 0xF09A,
    storefront = 0xEA12,
    swapVert = 0xE8D5,
    timer = 0xE425,
    tune = 0xE429,
    undo = 0xE166,
    videocam = 0xE04B,
    viewCarousel = 0xE8EB,
    visibility = 0xE8F4,
    visibilityOff = 0xE8F5,
    wifi = 0xE63E,
};

// The icon as text in an icon font.
inline QString iconText(Icon icon) {
    const auto codePoint = static_cast<char32_t>(icon);
    return QString::fromUcs4(&codePoint, 1);
}
