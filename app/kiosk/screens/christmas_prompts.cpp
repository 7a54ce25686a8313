/*
 * Builds the overlays laid over a kiosk step: two modal questions, a time ribbon that lets presses
 * through and an enlarged photo. The modals hand their base class an empty widget and the action
 * for a press on the veil, then fill that widget with labels and buttons that call the controller.
 * The idle prompt and the ribbon keep pointers to the labels that change, and refresh() rewrites
 * those from the controller's clock. The ribbon and the enlarged photo are placed by hand in
 * resizeEvent(). These classes do not close themselves: they call the controller or run a
 * callback.
 */
#include "app/kiosk/screens/christmas_prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/screens/christmas_art.h"
#include "app/kiosk/screens/christmas_snow.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/l10n/tr.h"

namespace {

using namespace XmasColors;

constexpr int kVeilZoom = 191;  // 75 %

// The red ribbon of the time warning.
class Ribbon : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawPath(xmasRibbonOutline(size()));
    }
};

}  // namespace

// A press on the veil and the stay button do the same thing, kiosk.touch(). The lambdas hold a
// reference to the controller, so it has to outlive the prompt.
ChristmasIdlePrompt::ChristmasIdlePrompt(KioskController& kiosk, QWidget* parent)
    : ChristmasModal(new QWidget, 560, [&kiosk] { kiosk.touch(); }, 7, parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-idle"));
    // The widget made in the initialiser list went straight to the base class, so it is fetched
    // back as the first widget found under the card.
    QWidget* content = card()->findChild<QWidget*>();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    count_ = Xmas::label(QString(), Xmas::serif(32, cream), content);
    count_->setAlignment(Qt::AlignCenter);
    column->addWidget(new Bauble(78, gold, count_, content), 0, Qt::AlignHCenter);
    auto* title = Xmas::label(l10n::tr(QStringLiteral("Are you still there?")), Xmas::serif(36), content);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    sentence_ = Xmas::label(QString(), Xmas::sans(17, XmasShades::muted), content);
    sentence_->setAlignment(Qt::AlignCenter);
    sentence_->setWordWrap(true);
    column->addWidget(sentence_);
    auto* stay = new XmasPill(l10n::tr(QStringLiteral("I’m still here")), [&kiosk] { kiosk.touch(); }, {.height = 62}, content);
    stay->setObjectName(QStringLiteral("kiosk-idle-stay"));
    column->addSpacing(8);
    column->addWidget(stay);
    // The count and the sentence were created empty; this fills them before the prompt is first
    // seen.
    refresh();
}

// The cast drops the fraction, so 9,999 ms gives 9 + 1 = 10 and 200 ms gives 1. An exact 10,000 ms
// gives 11, and at zero left the prompt still reads 1.
int ChristmasIdlePrompt::secondsShown(std::chrono::milliseconds left) {
    return int(std::chrono::duration_cast<std::chrono::seconds>(left).count()) + 1;
}

// The class runs no timer of its own, so the number moves on when this is called. The time is read
// once, which keeps the bauble and the sentence on the same figure.
void ChristmasIdlePrompt::refresh() {
    const int seconds = secondsShown(kiosk_.idlePromptLeft());
    count_->setText(QString::number(seconds));
    sentence_->setText(l10n::tr(QStringLiteral("Tap the screen to carry on. Otherwise the booth starts over in {n} seconds."),
                                {{"n", seconds}}));
}

ChristmasTimeWarning::ChristmasTimeWarning(const KioskController& kiosk, QWidget* parent) : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-time-warning"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ribbon_ = new Ribbon;
    ribbon_->setFixedWidth(360);
    auto* column = new QVBoxLayout(ribbon_);
    // The deeper bottom margin keeps the last line above the notch: at a height of 150 the notch
    // reaches up 18, and 34 leaves 16 to spare.
    column->setContentsMargins(24, 22, 24, 34);
    column->setSpacing(2);
    auto* almost = Xmas::label(l10n::tr(QStringLiteral("Almost time")).toUpper(), Xmas::caps(13, gold), ribbon_);
    left_ = Xmas::label(QString(), Xmas::serif(48, cream), ribbon_);
    auto* more = Xmas::label(l10n::tr(QStringLiteral("A few more shots!")), Xmas::sans(16, cream), ribbon_);
    for (QLabel* line : {almost, left_, more}) {
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    auto* capped = new SnowCapped(ribbon_, SnowCap{0, 4, 14, 10}, this);
    capped->setAttribute(Qt::WA_TransparentForMouseEvents);
    refresh();
}

void ChristmasTimeWarning::refresh() {
    // The capital is applied after translation and filling in, so it lands on whatever character
    // the finished phrase starts with.
    left_->setText(Xmas::capitalized(l10n::tr(QStringLiteral("{time} left"), {{"time", kioskClock(kiosk_.timeLeft())}})));
}

// The ribbon sits inside its snow wrapper, so it is the wrapper that moves. It is sized first
// because centring needs its width: 360 wide on a 1280 screen puts it at x = 460.
void ChristmasTimeWarning::resizeEvent(QResizeEvent*) {
    QWidget* capped = ribbon_->parentWidget();
    capped->adjustSize();
    capped->move((width() - capped->width()) / 2, 14);
}

// Dismissing by the veil counts as keeping on, the same call as the "Keep shooting" button, so a
// stray press cannot end the session.
ChristmasEndQuestion::ChristmasEndQuestion(KioskController& kiosk, QWidget* parent)
    : ChristmasModal(new QWidget, 600, [&kiosk] { kiosk.cancelEnd(); }, 9, parent) {
    setObjectName(QStringLiteral("kiosk-end-confirm"));
    QWidget* content = card()->findChild<QWidget*>();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* mark = Xmas::label(QStringLiteral("!"), Xmas::serif(36, cream), content);
    mark->setAlignment(Qt::AlignCenter);
    column->addWidget(new Bauble(78, red, mark, content), 0, Qt::AlignHCenter);
    auto* title = Xmas::label(l10n::tr(QStringLiteral("End the session early?")), Xmas::serif(34), content);
    // The number of photos is read once, here; the question has no refresh().
    auto* sentence = Xmas::label(
        l10n::tr(QStringLiteral("You cannot take more photos after this. Your {n} photos are waiting on the QR screen."),
                 {{"n", int(kiosk.shots().size())}}),
        Xmas::sans(17, XmasShades::muted), content);
    sentence->setWordWrap(true);
    for (QLabel* line : {title, sentence}) {
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    auto* keep = new XmasGhostPill(l10n::tr(QStringLiteral("Keep shooting")), [&kiosk] { kiosk.cancelEnd(); }, content);
    keep->setObjectName(QStringLiteral("kiosk-end-cancel"));
    auto* end = new XmasPill(l10n::tr(QStringLiteral("End & get the QR")), [&kiosk] { kiosk.finishShooting(); },
                             {.red = true, .height = 62}, content);
    end->setObjectName(QStringLiteral("kiosk-end-ok"));
    // Equal stretch gives both answers the same width whatever the length of their translated
    // labels.
    row->addWidget(keep, 1);
    row->addWidget(end, 1);
    column->addSpacing(8);
    column->addLayout(row);
}

ChristmasZoom::ChristmasZoom(QWidget* photo, const QString& caption, std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)), photo_(photo) {
    setObjectName(QStringLiteral("kiosk-zoom"));
    auto* polaroid = new Polaroid(PolaroidArt{.caption = caption, .width = 560, .angle = qDegreesToRadians(-1.5), .peg = true}, this);
    polaroid_ = polaroid;
    // Makes the photo a child of the instant photo, so resizeEvent() can place it in that widget's
    // own coordinates.
    photo_->setParent(polaroid_);
    button_ = new XmasGhostPill(l10n::tr(QStringLiteral("Close")), [this] {
        if (close_) close_();
    }, this);
    button_->setObjectName(QStringLiteral("kiosk-zoom-close"));
    button_->setFixedSize(260, 62);
}

void ChristmasZoom::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), xmasVeil(kVeilZoom));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cream);
    // The button draws an outline, so its cream filling is painted here, underneath it. Inset by 1
    // on each side, the 260 by 62 button gets a face of 258 by 60 with ends of radius 30.
    const QRectF face = QRectF(button_->geometry()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
}

// Accepting the event keeps the press from travelling on to the widget below. The photo is tested
// by its upright rectangle, so the slim corners beside the tilted card count as photo too.
void ChristmasZoom::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (polaroid_->geometry().contains(event->position().toPoint())) return;
    if (close_) close_();
}

void ChristmasZoom::resizeEvent(QResizeEvent*) {
    auto* polaroid = static_cast<Polaroid*>(polaroid_);
    // The button goes first because the room for the card is measured from it. At a height of 800
    // it sits at y = 698, which leaves 698 - 30 - 40 = 628.
    button_->move((width() - button_->width()) / 2, height() - 40 - button_->height());
    const QSizeF card = Polaroid::cardSize(560);
    const qreal room = button_->y() - 30 - 40;
    // A card 600 high in a room of 628 starts at 40 + 14 = 54. One taller than the room stays at
    // 40 and grows downwards.
    const qreal top = 40 + std::max(0.0, (room - card.height()) / 2);
    polaroid->moveCardTo(QPointF((width() - card.width()) / 2, top));
    const QRectF cardBox = polaroid->cardRect();
    // The photo box of the card: the side margins and the top margin alike.
    const qreal margin = cardBox.width() * 0.05;
    // For a card box 560 wide the margin is 28 and the side 504; dividing by 0.98 makes the photo
    // slightly taller than wide, about 514.
    const qreal side = cardBox.width() - 2 * margin;
    photo_->setGeometry(QRectF(cardBox.left() + margin, cardBox.top() + margin, side, side / 0.98).toRect());
}

