#pragma once

#include <QString>
#include <chrono>

class QWidget;

// A short message over the bottom of the window that holds `anchor`, in place of the one it
// showed; it goes by itself after `shown`. The text is shown as plain text.
void showSnackBar(QWidget* anchor, const QString& text, std::chrono::milliseconds shown = std::chrono::seconds(4));
