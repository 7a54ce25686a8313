/*
 * Builds the controls of a festive kiosk skin: text styles, outlines, pill buttons, a language
 * switch and a modal. The buttons paint themselves, so each sizeHint() must measure with the same
 * font its paintEvent() draws in. XmasPill takes its enabled state from whether it has a press
 * handler, and its look follows from that. In the modal, the veil dismisses on a press while the
 * card keeps its own presses, so the two mouse handlers depend on each other.
 */
#include "app/kiosk/screens/christmas_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/screens/christmas_art.h"
#include "app/kiosk/screens/christmas_snow.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/services/settings/language.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/icon_font.h"

namespace {

using namespace XmasColors;

// The strip kept free above the pill's face, used by sizeHint(), by the face's position and by the
// snow cap alike.
constexpr qreal kPillSnow = 10;
constexpr int kVeilModal = 158;  // 62 %

// The ring's line is 3 wide around an edge 2 outside the face, so it covers 0.5 to 3.5 beyond it.
// The radius grows by the same 2 to keep the gap even round the corners.
void paintFocusRing(QPainter& painter, const QRectF& face, qreal radius) {
    painter.setPen(QPen(gold, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
}

// The cream card of a modal, which keeps the presses made on it.
class ModalCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(cream);
        painter.drawRoundedRect(rect(), 28, 28);
    }
    // QWidget ignores presses by default and they pass to the parent; from the card they would
    // reach the modal's handler and dismiss it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// `alpha` is 0 to 255 here, while xmasFaded() takes an opacity of 0 to 1.
QColor xmasVeil(int alpha) {
    QColor color = XmasColors::pine;
    color.setAlpha(alpha);
    return color;
}

QColor xmasFaded(QColor color, qreal opacity) {
    color.setAlphaF(opacity);
    return color;
}

// --- Text styles -------------------------------------------------------------------------

namespace Xmas {

namespace {
TextStyle styled(const QString& family, qreal size, const QColor& color, int weight, qreal lineHeight,
                 qreal letterSpacing = 0) {
    TextStyle style;
    style.font.setFamilies({family});
    setLogicalPixelSize(style.font, size);
    style.font.setWeight(static_cast<QFont::Weight>(weight));
    // The spacing is in pixels and not a part of the size, so callers multiply it by the size
    // themselves.
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    style.color = color;
    style.size = size;
    style.lineHeight = lineHeight;
    return style;
}
}  // namespace

TextStyle script(qreal size, const QColor& color, qreal lineHeight) {
    return styled(QStringLiteral("KioskScript"), size, color, 400, lineHeight);
}

// Sets only the wide spacing, 2.1 pixels at size 15. It does not change letters to capitals; the
// pills do that to their text.
TextStyle caps(qreal size, const QColor& color, int weight) {
    return styled(QStringLiteral("VelmoorSans"), size, color, weight, 1.2, 0.14 * size);
}

TextStyle sans(qreal size, const QColor& color, qreal lineHeight, int weight) {
    return styled(QStringLiteral("VelmoorSans"), size, color, weight, lineHeight);
}

TextStyle serif(qreal size, const QColor& color, qreal lineHeight, int weight) {
    // The font's own weight is fixed at 900, and the weight asked for goes into the `wght` axis
    // below.
    TextStyle style = styled(QStringLiteral("VelmoorSerif"), size, color, 900, lineHeight, -0.02 * size);
    // The optical size follows the text size but is held to 9 to 144: a size of 200 gives 144.
    style.axes = {{QStringLiteral("wght"), qreal(weight)}, {QStringLiteral("opsz"), std::clamp(size, 9.0, 144.0)}};
    return style;
}

QString capitalized(const QString& text) {
    if (text.isEmpty()) return text;
    // Raises only the first character and leaves the rest as it is, so names later in the text
    // keep their capitals.
    return text.left(1).toUpper() + text.mid(1);
}

QLabel* label(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* made = new QLabel(text, parent);
    // Without this, QLabel guesses the format, and text that looks like markup would be rendered
    // as such.
    made->setTextFormat(Qt::PlainText);
    // Presses on the text go to the widget beneath, so a label does not block a button it lies on.
    made->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyTextStyle(made, style, style.color);
    return made;
}

}  // namespace Xmas

// --- Shapes ------------------------------------------------------------------------------

QPainterPath xmasTagOutline(QSizeF size) {
    // The cut shoulders are measured by the width on both axes, so their slope is the same at any
    // height: 200 wide, they run from x = 28 at the top to y = 16 at the side. The lower corners
    // are a fixed 28, so the tag must be at least 56 wide and higher than 28 plus the shoulder.
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    path.moveTo(0.14 * w, 0);
    path.lineTo(0.86 * w, 0);
    path.lineTo(w, 0.08 * w);
    path.lineTo(w, h - 28);
    path.quadTo(w, h, w - 28, h);
    path.lineTo(28, h);
    path.quadTo(0, h, 0, h - 28);
    path.lineTo(0, 0.08 * w);
    path.closeSubpath();
    return path;
}

QPainterPath xmasRibbonOutline(QSizeF size) {
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    path.lineTo(w, h);
    // The notch between the two tails is 12 % of the height deep, 12 for a ribbon 100 high.
    path.lineTo(w / 2, 0.88 * h);
    path.lineTo(0, h);
    path.closeSubpath();
    return path;
}

// Twenty dashes of 9 degrees with gaps of 9 make the full 360. The pen and brush stay changed
// afterwards, and antialiasing is left to the caller.
void paintDashedRing(QPainter& painter, const QRectF& box) {
    // One less than half the width, so that the outer half of the 2-wide line stays within the
    // box.
    const qreal radius = box.width() / 2 - 1;
    const QRectF circle(box.center() - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    painter.setPen(QPen(XmasShades::beigeRim, 2));
    painter.setBrush(Qt::NoBrush);
    // Qt's angles run anticlockwise in sixteenths of a degree.
    for (int k = 0; k < 20; ++k) painter.drawArc(circle, -k * 18 * 16, -9 * 16);
}

void paintGarlandWire(QPainter& painter, const QRectF& box) {
    QPainterPath wire(box.topLeft() + QPointF(0, 4));
    // Pixels from the top of the box, whatever its height. The middle of the wire hangs at 0.25 *
    // 4 + 0.5 * 40 + 0.25 * 4 = 22.
    wire.quadTo(box.topLeft() + QPointF(box.width() / 2, 40), box.topLeft() + QPointF(box.width(), 4));
    painter.setPen(QPen(gold, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wire);
}

// --- Pills -------------------------------------------------------------------------------

XmasPill::XmasPill(const QString& label, std::function<void()> press, Look look, QWidget* parent)
    : QPushButton(parent), look_(look) {
    // Focus comes with the Tab key and not with a click, so a touch does not bring up the focus
    // ring.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setLabel(label);
    setPress(std::move(press));
    // Connected once and reads `press_` at each click, so setPress() can change the handler
    // without connecting again.
    connect(this, &QPushButton::clicked, this, [this] {
        if (press_) press_();
    });
}

void XmasPill::setPress(std::function<void()> press) {
    press_ = std::move(press);
    // An empty handler disables the pill, which also gives it the beige look and takes its snow
    // away.
    setEnabled(bool(press_));
    update();
}

// Only changes the drawing: a busy pill still takes clicks unless its handler is removed as well.
void XmasPill::setBusy(bool busy) {
    busy_ = busy;
    update();
}

void XmasPill::setLabel(const QString& label) {
    setText(label.toUpper());
    // The accessible name keeps the label's own spelling, where the shown text is in capitals.
    setAccessibleName(label);
    updateGeometry();
}

QSize XmasPill::sizeHint() const {
    const QFontMetrics metrics(Xmas::caps(15).font);
    const int snow = look_.snowy ? int(kPillSnow) : 0;
    // 64 is the free space at the sides. A busy pill without an icon gets no extra room, so its
    // arc and gap take 28 of that. The height adds 4 for the lower edge and the snow strip: 60
    // becomes 74 when snowy.
    return {metrics.horizontalAdvance(text()) + 64 + (look_.icon ? 28 : 0) + _chipWidth(), look_.height + 4 + snow};
}

int XmasPill::_chipWidth() const {
    // A layout set on the pill holds extra widgets; its wanted width is added to the pill's and
    // moves the label aside. Without one this is 0.
    return layout() ? layout()->sizeHint().width() : 0;
}

void XmasPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isEnabled();
    const qreal top = look_.snowy ? kPillSnow : 0;
    // Lies between the snow strip and the 4 pixels of the lower edge: a snowy pill 74 high has a
    // face 60 high from y = 10.
    const QRectF face(0, top, width(), height() - top - 4);
    const qreal radius = face.height() / 2;
    painter.setPen(Qt::NoPen);
    if (on) {
        painter.setBrush(look_.red ? darkRed : red);
        // The darker copy, 4 lower, goes first, so that only its bottom shows under the face.
        painter.drawRoundedRect(face.translated(0, 4), radius, radius);
        painter.setBrush(look_.red ? red : pine);
        painter.drawRoundedRect(face, radius, radius);
    } else {
        painter.setPen(QPen(XmasShades::beigeRim, 1.5));
        painter.setBrush(XmasShades::beige);
        // Inset by half the pen's width, which keeps the whole outline within the face.
        painter.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    }
    const QColor ink = on ? cream : XmasShades::muted;
    const TextStyle style = Xmas::caps(15, ink);
    const QFontMetricsF metrics(style.font);
    // Busy wins over the icon, so the arc takes the icon's place and the two are not drawn
    // together.
    const qreal trail = busy_ ? 18 : look_.icon ? 19 : 0;
    const qreal gap = trail > 0 ? 10 : 0;
    const qreal textWidth = metrics.horizontalAdvance(text());
    // Centres label, gap and trail as one group, moved left by half the chips' width. For a face
    // 300 wide, chips 40, text 120, gap 10 and icon 19, it starts at 150 - 20 - 74.5 = 55.5.
    const qreal left = face.center().x() - _chipWidth() / 2.0 - (textWidth + gap + trail) / 2;
    painter.setFont(style.font);
    painter.setPen(ink);
    // The 2 extra pixels keep rounding from cutting the last letter.
    painter.drawText(QRectF(left, face.top(), textWidth + 2, face.height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    const QRectF trailBox(left + textWidth + gap, face.center().y() - trail / 2, trail, trail);
    if (busy_) {
        painter.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Starts at the top and runs clockwise for three quarters of a turn, since negative spans
        // go that way in Qt. The upper left quarter stays open.
        painter.drawArc(trailBox.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
    } else if (look_.icon) {
        painter.setFont(iconFont(trail));
        painter.drawText(trailBox.adjusted(-4, -4, 4, 4), Qt::AlignCenter, iconText(*look_.icon));
    }
    // A disabled pill loses its snow but keeps the strip for it, so its size does not jump when it
    // is enabled.
    if (on && look_.snowy) SnowCap{radius, 3, 8, kPillSnow}.paint(painter, face);
    if (hasFocus()) paintFocusRing(painter, face, radius);
}

XmasGhostPill::XmasGhostPill(const QString& label, std::function<void()> press, QWidget* parent) : QPushButton(parent) {
    setText(label.toUpper());
    setAccessibleName(label);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The handler is fixed at construction. With an empty one the button stays enabled and a click
    // does nothing.
    connect(this, &QPushButton::clicked, this, [press = std::move(press)] {
        if (press) press();
    });
}

QSize XmasGhostPill::sizeHint() const {
    return {QFontMetrics(Xmas::caps(14).font).horizontalAdvance(text()) + 64, 62};
}

void XmasGhostPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = face.height() / 2;
    painter.setPen(QPen(pine, 2));
    // The only sign of a press, as this pill draws no lower edge or disabled look.
    painter.setBrush(isDown() ? XmasShades::beige : Qt::transparent);
    painter.drawRoundedRect(face, radius, radius);
    painter.setFont(Xmas::caps(14).font);
    // Uses the pen set for the outline, so the label and the outline share a colour.
    painter.drawText(face, Qt::AlignCenter, text());
    if (hasFocus()) paintFocusRing(painter, face, radius);
}

// --- Language switch ---------------------------------------------------------------------

XmasLang::XmasLang(KioskController& kiosk, QWidget* parent) : QWidget(parent), kiosk_(kiosk) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(0);
    const auto half = [&](const char* name, const char* text, AppLanguage language) {
        auto* button = new QPushButton(QString::fromLatin1(text), this);
        button->setObjectName(QStringLiteral("kiosk-lang-") + QLatin1String(name));
        button->setAccessibleName(language == AppLanguage::vi ? QStringLiteral("Tiếng Việt") : QStringLiteral("English"));
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Xmas::caps(12).font);
        button->setFixedSize(48, 30);
        connect(button, &QPushButton::clicked, this, [this, language] {
            // Asks for the language at the time of the click, so pressing the current one does
            // nothing. The highlight is not touched here; it changes when refresh() runs.
            const bool vietnamese = Language::instance().isVietnamese();
            if ((language == AppLanguage::vi) != vietnamese) kiosk_.setLanguage(language);
        });
        row->addWidget(button);
        return button;
    };
    vi_ = half("vi", "VI", AppLanguage::vi);
    en_ = half("en", "EN", AppLanguage::en);
    // Needs both buttons to exist, since refresh() goes through `vi_` and `en_`.
    refresh();
}

void XmasLang::refresh() {
    const bool vietnamese = Language::instance().isVietnamese();
    for (QPushButton* button : {vi_, en_}) {
        // True for the button of the active language. In English, `vi_` gives true == false, so it
        // is not current, and `en_` gives false == false, so it is.
        const bool current = (button == vi_) == vietnamese;
        // The radius of 15 is half the buttons' height of 30 and has to follow it to keep the ends
        // round.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 15px; padding: 0; background: %1; color: %2; }"
                                             "QPushButton:focus { border: 2px solid %3; }")
                                  .arg(current ? cream.name() : QStringLiteral("transparent"),
                                       (current ? pine : cream).name(), gold.name()));
    }
}

void XmasLang::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(xmasFaded(cream, 0.5), 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF rim = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.drawRoundedRect(rim, rim.height() / 2, rim.height() / 2);
}

// --- Modal -------------------------------------------------------------------

ChristmasModal::ChristmasModal(QWidget* content, int width, std::function<void()> dismiss, int snowSeed, QWidget* parent)
    : QWidget(parent), dismiss_(std::move(dismiss)) {
    card_ = new ModalCard;
    card_->setFixedWidth(width);
    auto* inner = new QVBoxLayout(card_);
    inner->setContentsMargins(40, 40, 40, 36);
    inner->addWidget(content);
    // The cap's 28 repeats the corner radius that ModalCard paints, so the two change together.
    capped_ = new SnowCapped(card_, SnowCap{28, snowSeed, 18, 12}, this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(capped_, 0, Qt::AlignCenter);
}

void ChristmasModal::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), xmasVeil(kVeilModal));
    // Read at each paint, because the layout moves the card whenever the modal is resized.
    const QRect card(capped_->mapTo(this, QPoint(0, 0)), capped_->size());
    // The ribbon the card hangs on: 16 wide, starting 60 above the capped card and running 20
    // behind it. Children are painted after their parent, so the card's content covers the lower
    // end.
    painter.fillRect(QRectF(card.center().x() - 8, card.top() - 60, 16, 60 + 20), red);
}

void ChristmasModal::mousePressEvent(QMouseEvent* event) {
    // Keeps the press from the widgets behind the modal even when there is no dismiss handler.
    event->accept();
    if (dismiss_) dismiss_();
}

