#pragma once

#include <QString>

class QWidget;

// A short message over the bottom of the window that holds `anchor`, in place of the one it
// showed; it goes by itself after a few seconds. The text is shown as plain text.
void showSnackBar(QWidget* anchor, const QString& text);
