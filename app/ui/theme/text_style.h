#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <vector>

// A variable-font axis and its value, such as "wght" 900.
struct FontAxis {
    QString tag;
    qreal value = 0;
    friend bool operator==(const FontAxis&, const FontAxis&) = default;
};

// One text style: the font (family, size in logical pixels, weight, letter spacing), its
// colour and its line height as a multiple of the size, which a QFont cannot carry. Size 0
// means none given (the font's default) and line height 0 the font's own line spacing.
// `axes` are the variable-font axes in the order they are given; Qt 6.4
// cannot set them, so a screen draws the style in the static instance of the face they name.
struct TextStyle {
    QFont font;
    QColor color;
    qreal size = 0;
    qreal lineHeight = 0;
    std::vector<FontAxis> axes;
};
