/*
 * Keeps a label's font and text colour in step with the theme in effect above it. Each setter
 * stores its override and reapplies the whole style, and event does the same when the label is
 * moved, polished or restyled, so overrides outlast a theme change.
 */
#include "app/ui/theme/themed_label.h"

#include <QEvent>

#include "app/ui/theme/font_size.h"
#include "app/ui/theme/studio_theme.h"

ThemedLabel::ThemedLabel(Style style, QWidget* parent) : QLabel(parent), style_(style) {
    setTextFormat(Qt::PlainText);
    applyStyle();
}

ThemedLabel& ThemedLabel::color(ColorRole role) {
    color_ = role;
    applyStyle();
    return *this;
}

ThemedLabel& ThemedLabel::weight(int weight) {
    weight_ = weight;
    applyStyle();
    return *this;
}

ThemedLabel& ThemedLabel::pixelSize(qreal size) {
    size_ = size;
    applyStyle();
    return *this;
}

bool ThemedLabel::event(QEvent* event) {
    // A new theme above reaches the label as a change of its inherited palette or style.
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::PaletteChange || type == QEvent::StyleChange ||
        type == QEvent::Polish)
        applyStyle();
    return QLabel::event(event);
}

void ThemedLabel::applyStyle() {
    // setFont and setPalette can send change events that lead straight back here through event;
    // the flag ends that recursion.
    if (applying_) return;
    applying_ = true;
    const Theme& theme = StudioTheme::of(this);
    const TextStyle& style = theme.text.*style_;
    QFont font = style.font;
    if (weight_) font.setWeight(static_cast<QFont::Weight>(*weight_));
    if (size_) setLogicalPixelSize(font, *size_);
    setFont(font);
    QPalette palette = this->palette();
    // Only this role is replaced; the other roles stay as inherited.
    palette.setColor(QPalette::WindowText, color_ ? theme.colors.*(*color_) : style.color);
    setPalette(palette);
    applying_ = false;
}
