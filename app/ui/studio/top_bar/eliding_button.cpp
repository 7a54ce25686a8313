#include "app/ui/studio/top_bar/eliding_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

QSize ElidingButton::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    const int cut = metrics.horizontalAdvance(text()) - metrics.horizontalAdvance(QStringLiteral("…"));
    const QSize whole = sizeHint();
    return {whole.width() - std::max(0, cut), whole.height()};
}

void ElidingButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int whole = fontMetrics().horizontalAdvance(text());
    const int room = width() - (sizeHint().width() - whole);
    // Measured in whole pixels as the size was: a label that got its width is drawn whole.
    if (room < whole) option.text = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, room));
    painter.drawControl(QStyle::CE_PushButton, option);
}
