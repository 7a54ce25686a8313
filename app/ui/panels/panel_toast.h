#pragma once

#include <QString>
#include <chrono>

#include "app/ui/snack_bar.h"

// The panels' short notices, shorter-lived than the window's own.
inline void showPanelToast(QWidget* anchor, const QString& text) {
    showSnackBar(anchor, text, std::chrono::seconds(3));
}
