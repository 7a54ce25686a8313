/*
 * Draws the flat text buttons and gives one variant a menu of values. _leadSize() measures what
 * stands before the label, and both sizeHint() and paintEvent() use it, so the room asked for and
 * the drawing agree. MenuButton reports a tapped entry's index through its callback, and its owner
 * passes the current value back through setEntries(), which sets the check marks and the accent
 * colour.
 */
#include "app/ui/studio/tool_button.h"

#include <QPainter>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kIconSize = 16;
constexpr qreal kGap = 6;
constexpr int kPadding = 8;

QFont labelFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(12);
    return font;
}

QFont chipFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

}  // namespace

StudioToolButton::StudioToolButton(std::optional<Icon> icon, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void StudioToolButton::setActive(bool active) {
    // Only the colour depends on this, so a repaint is enough; a chip changes the width and needs
    // a new layout too.
    active_ = active;
    update();
}

void StudioToolButton::setChip(QString chip) {
    chip_ = std::move(chip);
    updateGeometry();
    update();
}

QSizeF StudioToolButton::_leadSize() const {
    // A chip wins over the icon, and an empty chip brings the icon back. The extra 10 and 2 leave
    // 5 pixels at each side of the text and 1 above and below.
    if (!chip_.isEmpty()) {
        const QFontMetricsF metrics(chipFont(this));
        return {metrics.horizontalAdvance(chip_) + 10, metrics.height() + 2};
    }
    return icon_ ? QSizeF(kIconSize, kIconSize) : QSizeF();
}

QSize StudioToolButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont(this));
    const QSizeF lead = _leadSize();
    // With an icon and a label 60.5 wide this is 16 + 6 + 60.5 = 82.5, rounded up to 83 so the
    // label is not cut, and 99 with both paddings.
    const qreal width = lead.width() + (lead.isEmpty() ? 0 : kGap) + metrics.horizontalAdvance(text());
    return {int(std::ceil(width)) + 2 * kPadding, 32};
}

void StudioToolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    const QColor foreground = active_ ? colors.accent : colors.text;
    const QSizeF lead = _leadSize();
    qreal x = kPadding;
    const qreal middle = height() / 2.0;
    if (!chip_.isEmpty()) {
        const QRectF chip(x, middle - lead.height() / 2, lead.width(), lead.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.panel);
        painter.drawRoundedRect(chip, 2, 2);
        painter.setPen(foreground);
        painter.setFont(chipFont(this));
        painter.drawText(chip, Qt::AlignCenter, chip_);
    } else if (icon_) {
        painter.setPen(foreground);
        painter.setFont(iconFont(kIconSize));
        painter.drawText(QRectF(x, middle - kIconSize / 2, kIconSize, kIconSize), Qt::AlignCenter, iconText(*icon_));
    }
    // After an icon the label starts at 8 + 16 + 6 = 30; without a lead it starts at the padding.
    if (!lead.isEmpty()) x += lead.width() + kGap;
    painter.setPen(foreground);
    painter.setFont(labelFont(this));
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

MenuButton::MenuButton(std::optional<Icon> icon, std::function<void(int)> choose, QWidget* parent)
    : StudioToolButton(icon, parent), menu_(new QMenu(this)), choose_(std::move(choose)) {
    menu_->setStyleSheet("QMenu::item { min-height: 48px; }");
    connect(this, &QAbstractButton::clicked, this, [this] { menu_->popup(mapToGlobal(rect().bottomLeft())); });
}

void MenuButton::setEntries(const QStringList& labels, int current) {
    // Index 0 counts as the neutral value, so any other index lights the button up.
    setActive(current != 0);
    // Uses the label as it is now, so setText() has to come before setEntries().
    setToolTip(text());
    menu_->setToolTip(text());
    const QList<QAction*> actions = menu_->actions();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Actions from earlier calls are reused and only relabelled, so each is connected once and
        // its captured index stays right.
        QAction* action = i < actions.size() ? actions[i] : nullptr;
        if (!action) {
            action = menu_->addAction(labels[i]);
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this, i] { choose_(int(i)); });
        }
        action->setText(labels[i]);
        // setChecked() does not emit triggered(), so showing the current value never calls
        // choose_.
        action->setChecked(i == current);
    }
}
