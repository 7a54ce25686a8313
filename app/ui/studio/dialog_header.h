#pragma once

#include <QWidget>

#include "app/ui/theme/icons.h"

class QAbstractButton;
class ThemedLabel;

// The top row of a studio dialog: its icon, its title taking the rest of the width and a
// close button ("Close") that rejects the dialog holding the header.
class DialogHeader : public QWidget {
    Q_OBJECT
public:
    // `title` comes translated.
    DialogHeader(Icon icon, const QString& title, QWidget* parent = nullptr);

    QAbstractButton* closeButton() const { return close_; }

private:
    QAbstractButton* close_;
};
