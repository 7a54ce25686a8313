#include "app/ui/studio/top_bar/eliding_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

ElidingButton::ElidingButton(QWidget* parent) : QPushButton(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidingButton::minimumSizeHint() const {
    // Down to the icon alone (a button without an icon keeps an ellipsis); the tooltip still
    // says it.
    const QFontMetrics metrics = fontMetrics();
    const int kept = icon().isNull() ? metrics.horizontalAdvance(QStringLiteral("…")) : 0;
    const int cut = metrics.horizontalAdvance(text()) - kept;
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
    if (room < whole) {
        const QString cut = fontMetrics().elidedText(option.text, Qt::ElideRight, std::max(0, room));
        // An ellipsis alone says nothing beside an icon.
        option.text = cut == QStringLiteral("…") && !icon().isNull() ? QString() : cut;
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}
