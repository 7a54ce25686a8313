#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

// The name typed, without the spaces around it; none when nothing but spaces is left.
std::optional<QString> nameFrom(const QString& typed);

// Asks for a name in a dialog titled `title` over the window of `context` (a modal route of
// its navigator, when it has one), its field filled with `initial`. Finishes with the name
// saved, or none when the dialog is cancelled or the name is blank.
QCoro::Task<std::optional<QString>> askName(QWidget* context, QString title, QString initial);
