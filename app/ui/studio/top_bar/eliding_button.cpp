#include "app/ui/studio/top_bar/eliding_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

namespace {

// Room on each side of an icon shown alone: less than a label's padding.
constexpr int kIconAlonePadding = 8;

}  // namespace

ElidingButton::ElidingButton(QWidget* parent) : QPushButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidingButton::minimumSizeHint() const {
    const QSize whole = sizeHint();
    // Down to the icon alone, whose tooltip still says it; without an icon, to an ellipsis.
    if (!icon().isNull()) return {std::min(whole.width(), iconSize().width() + 2 * kIconAlonePadding), whole.height()};
    const QFontMetrics metrics = fontMetrics();
    const int cut = metrics.horizontalAdvance(text()) - metrics.horizontalAdvance(QStringLiteral("…"));
    return {whole.width() - std::max(0, cut), whole.height()};
}

void ElidingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int whole = fontMetrics().horizontalAdvance(text());
    const int room = width() - (sizeHint().width() - whole);
    // Measured in whole pixels as the size was: a label that got its width is drawn whole.
    if (room >= whole) {
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    const QString cut = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, room));
    if (icon().isNull() || cut != QStringLiteral("…")) {
        option.text = cut;
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    // An ellipsis alone says nothing beside an icon: the button's face, and the icon in its
    // middle, past the label's padding.
    const QIcon shown = option.icon;
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QSize side = iconSize();
    const QRect place(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side);
    shown.paint(&painter, place, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}
