/*
 * Draws a progress ring whose paint event picks between two forms by whether a value is set. A
 * looping animation supplies the angle and the repaints while there is none, and rests otherwise.
 */
#include "app/ui/spinner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kTurnMs = 1000;
// Qt's arcs count in 1/16 of a degree, counterclockwise from three o'clock.
constexpr int kFull = 360 * 16;
constexpr int kTurningSpan = 270 * 16;

}  // namespace

Spinner::Spinner(int side, qreal lineWidth, QWidget* parent) : QWidget(parent), lineWidth_(lineWidth) {
    setFixedSize(side, side);
    turn_.setStartValue(0);
    turn_.setEndValue(kFull);
    turn_.setDuration(kTurnMs);
    turn_.setLoopCount(-1);
    connect(&turn_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    turn_.start();
}

void Spinner::setValue(std::optional<double> value) {
    value_ = value;
    if (value)
        turn_.stop();
    else if (turn_.state() != QAbstractAnimation::Running)
        turn_.start();
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    // The pen is centred on the outline, so half its width would be cut off at the widget's edge
    // without this.
    const qreal inset = lineWidth_ / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(colors.accent, lineWidth_);
    pen.setCapStyle(Qt::RoundCap);
    if (value_) {
        painter.setPen(QPen(colors.accentSoft, lineWidth_));
        painter.drawEllipse(ring);
        painter.setPen(pen);
        // Starts at twelve o'clock, and the negative span runs clockwise: 0.25 gives -1440, a
        // quarter ring ending at three o'clock.
        painter.drawArc(ring, 90 * 16, -qRound(std::clamp(*value_, 0.0, 1.0) * kFull));
        return;
    }
    painter.setPen(pen);
    // Subtracting the angle turns the arc clockwise. A quarter of the way through a turn it is
    // 1440, so the arc starts at 0, three o'clock.
    painter.drawArc(ring, 90 * 16 - turn_.currentValue().toInt(), -kTurningSpan);
}

Spinner* spinnerIn(QPushButton* button) {
    auto* spinner = new Spinner(16, 2, button);
    auto* layout = new QHBoxLayout(button);
    const int padding = qRound(StudioTheme::of(button).metrics.buttonPadding);
    layout->setContentsMargins(padding + 1, 0, 0, 0);
    layout->addWidget(spinner, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // Presses on the ring pass through to the button beneath.
    spinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spinner;
}

QIcon blankIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}
