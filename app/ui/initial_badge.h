#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "app/ui/theme/studio_colors.h"

// A name's first character, upper-cased, in a round badge 40 px across, on a fill of the
// theme's colours.
class InitialBadge : public QWidget {
public:
    using ColorRole = QColor StudioColors::*;

    // `whenEmpty` is what an empty name shows.
    InitialBadge(ColorRole fill, QString whenEmpty, QWidget* parent = nullptr);

    void setName(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRole fill_;
    QString whenEmpty_;
    QString initial_;
};
