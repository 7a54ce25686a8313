#pragma once

#include <QLabel>
#include <optional>

#include "app/ui/theme/theme.h"

// A plain-text label in one of the theme's text styles, optionally with another colour role,
// weight or size; it takes the style again whenever the theme above it changes.
class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    using Style = TextStyle TextTheme::*;
    using ColorRole = QColor StudioColors::*;

    explicit ThemedLabel(Style style, QWidget* parent = nullptr);

    ThemedLabel& color(ColorRole role);
    ThemedLabel& weight(int weight);
    ThemedLabel& pixelSize(qreal size);

protected:
    bool event(QEvent* event) override;

private:
    void applyStyle();

    Style style_;
    std::optional<ColorRole> color_;
    std::optional<int> weight_;
    std::optional<qreal> size_;
    bool applying_ = false;
};
