#pragma once

#include <QPalette>

// Whether `palette` is a dark one: its window colour darker than its text. Qt 6.4 tells no
// colour scheme, so this stands for the system's light or dark mode; the host's title bar
// follows the same rule as the app's theme.
inline bool isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::WindowText).lightnessF();
}
