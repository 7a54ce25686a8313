#pragma once

#include <QString>
#include <functional>

class QWidget;

// Runs `apply` now, and again at each language change that reaches `widget` (the language
// service tells every window), for as long as the widget lives.
void followLanguage(QWidget* widget, std::function<void()> apply);
// Shows the translation of `english` through `show` in the same way.
void followLanguage(QWidget* widget, const char* english, std::function<void(const QString&)> show);
