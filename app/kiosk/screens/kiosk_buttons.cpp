/*
 * Draws the guest screens' buttons and logo, and sets buttons on the hard shadow of a lifted skin.
 * kioskLift turns the skin at a widget into a shadow or none, liftRoom turns that into whole
 * pixels kept free right and below, and paintLiftShadow fills them. KioskButton keeps the room
 * through its style sheet's margin, KioskLift through its layout's margins around a button it is
 * given. Both work the room out again on a palette change. The logo stands apart: a timer tells a
 * hold from a tap.
 */
#include "app/kiosk/screens/kiosk_buttons.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>

#include "app/ui/brand/orvela_lockup.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kLiftShare = 0.8;
constexpr qreal kDefaultRadius = 4;
// Room from the edge of the face to its content. The border takes part of it, so the sheet's
// padding is 48 - 3 = 45; for the secondary button it is 24 - 2 = 22.
constexpr int kPrimaryRoom = 48;
constexpr int kPrimaryLargeFrom = 88;
constexpr int kPrimaryLargeLabel = 28;
constexpr int kPrimarySmallLabel = 24;
constexpr qreal kPrimaryIcon = 30;
constexpr int kSecondaryRoom = 24;
constexpr int kSecondaryLabel = 18;
constexpr int kSecondaryBorder = 2;
constexpr qreal kSecondaryIcon = 24;
constexpr int kFocusRing = 3;

// The room the shadow takes right of and below a control.
QSize liftRoom(const std::optional<HardShadow>& lift) {
    // Margins are whole pixels: an offset of 4.8 takes 5. An offset to the left or upwards counts
    // as 0 and gets no room.
    if (!lift) return {0, 0};
    return {qRound(std::max<qreal>(0, lift->offset.x())), qRound(std::max<qreal>(0, lift->offset.y()))};
}

}  // namespace

std::optional<HardShadow> kioskLift(const QWidget* widget) {
    const KioskSkin& skin = skinOf(widget);
    if (!skin.lifted) return std::nullopt;
    return HardShadow{kLiftShare * skin.liftOffset, skin.ink.value_or(StudioTheme::colors(widget).text)};
}

qreal kioskControlRadius(const QWidget* widget) { return skinOf(widget).controlRadius.value_or(kDefaultRadius); }

void paintLiftShadow(QPainter& painter, const QRectF& face, qreal radius, const HardShadow& shadow) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow.color);
    // A pill's radius is half its height, however large the asked one.
    const qreal corner = std::min(radius, std::min(face.width(), face.height()) / 2);
    // Asked for 999 on a face 200 by 64, the corner is min(999, 32) = 32.
    painter.drawRoundedRect(face.translated(shadow.offset), corner, corner);
    painter.restore();
}

KioskButton::KioskButton(Kind kind, const QString& label, std::function<void()> press, std::optional<Icon> icon,
                         int height, QWidget* parent)
    : QPushButton(parent), kind_(kind), press_(std::move(press)), icon_(icon), height_(height) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setLabel(label);
    // The callback decides the enabled state, and _restyle below picks the icon's colour by that
    // state.
    setEnabled(bool(press_));
    // Reads press_ at the moment of the click, so setPress can swap the callback without a new
    // connection.
    connect(this, &QPushButton::clicked, this, [this] {
        if (press_) press_();
    });
    _restyle();
}

void KioskButton::setPress(std::function<void()> press) {
    press_ = std::move(press);
    setEnabled(bool(press_));
}

void KioskButton::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
}

// Each arg call fills the lowest numbered markers still open, so the calls have to stay in the
// order of %1 to %10; a value added in the middle shifts those after it.
QString KioskButton::_sheet(const QString& margins) const {
    const StudioColors& colors = StudioTheme::colors(this);
    // A style sheet draws square corners for a radius past half the height: a pill's is half.
    const qreal radius = std::min(kioskControlRadius(this), height_ / 2.0);
    if (kind_ == Kind::primary) {
        const QColor disabled = skinOf(this).buttonFill.value_or(colors.line);
        // The ring is always there, in the fill's colour till focus comes, so that nothing moves.
        return QStringLiteral("QPushButton { %1 background: %2; color: %3;"
                              " border: %4px solid %2; border-radius: %5px; padding: 0 %6px; font-size: %7px;"
                              " font-weight: bold; }"
                              "QPushButton:focus { border-color: %8; }"
                              "QPushButton:disabled { background: %9; border-color: %9; color: %10; }")
            .arg(margins, colors.accent.name(), colors.onAccent.name())
            .arg(kFocusRing)
            .arg(radius)
            .arg(kPrimaryRoom - kFocusRing)
            .arg(KioskPrimaryButton::labelSize(height_))
            .arg(colors.text.name(), disabled.name(), colors.textMuted.name());
    }
    // The outline takes the shadow's colour where there is a shadow, and the theme's line colour
    // otherwise.
    const auto lift = kioskLift(this);
    return QStringLiteral("QPushButton { %1 background: %2; color: %3; border: %4px solid %5;"
                          " border-radius: %6px; padding: 0 %7px; font-size: %8px; font-weight: 500; }"
                          "QPushButton:focus { border-color: %9; }"
                          "QPushButton:disabled { color: %10; }")
        .arg(margins, colors.surface.name(), colors.text.name())
        .arg(kSecondaryBorder)
        .arg((lift ? lift->color : colors.line).name())
        .arg(radius)
        .arg(kSecondaryRoom - kSecondaryBorder)
        .arg(kSecondaryLabel)
        .arg(colors.accent.name(), colors.textMuted.name());
}

void KioskButton::_restyle() {
    const QSize room = liftRoom(kioskLift(this));
    // The margin lies outside the background and border, so the face shrinks by the room and
    // leaves the shadow visible.
    const QString sheet = _sheet(QStringLiteral("margin: 0 %1px %2px 0;").arg(room.width()).arg(room.height()));
    // A new sheet changes the palette, which brings us back here.
    if (sheet != styleSheet()) setStyleSheet(sheet);
    // Runs even when the sheet is unchanged: enabling the button alters the icon's colour but not
    // the sheet, whose colour rules do not reach a ready-drawn glyph.
    if (icon_) {
        const StudioColors& colors = StudioTheme::colors(this);
        const bool primary = kind_ == Kind::primary;
        const qreal size = primary ? kPrimaryIcon : kSecondaryIcon;
        const QColor color = !isEnabled() ? colors.textMuted : primary ? colors.onAccent : colors.text;
        setIcon(glyphIcon(*icon_, size, color));
        setIconSize(QSize(int(size), int(size)));
    }
    _holdHeight();
}

// The shadow's room comes on top of the asked height, so the face keeps it: 64 high with 5 of room
// gives a minimum of 69.
void KioskButton::_holdHeight() {
    // Set after every polish: the style sheet's own minimum would replace it.
    setMinimumHeight(height_ + liftRoom(kioskLift(this)).height());
}

void KioskButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) _restyle();
    QPushButton::changeEvent(event);
    // Comes after the base class has handled the change, so that this minimum is the one that
    // stays.
    if (event->type() == QEvent::StyleChange) _holdHeight();
}

void KioskButton::paintEvent(QPaintEvent* event) {
    // The shadow goes first, under the face. The painter has to end with this block, because the
    // base class opens its own on the same widget.
    if (const auto lift = kioskLift(this)) {
        const QSize room = liftRoom(lift);
        QPainter painter(this);
        // The widget's area less the room is the face. With an offset of 4.8 each way, a widget
        // 200 by 69 has a face of 195 by 64, whose shadow ends at 199.8 by 68.8, just inside the
        // widget.
        paintLiftShadow(painter, QRectF(rect()).adjusted(0, 0, -room.width(), -room.height()),
                        kioskControlRadius(this), *lift);
    }
    QPushButton::paintEvent(event);
}

KioskPrimaryButton::KioskPrimaryButton(const QString& label, std::function<void()> press, std::optional<Icon> icon,
                                       int height, QWidget* parent)
    : KioskButton(Kind::primary, label, std::move(press), icon, height, parent) {}

int KioskPrimaryButton::labelSize(int height) { return height >= kPrimaryLargeFrom ? kPrimaryLargeLabel : kPrimarySmallLabel; }

KioskSecondaryButton::KioskSecondaryButton(const QString& label, std::function<void()> press,
                                           std::optional<Icon> icon, int height, QWidget* parent)
    : KioskButton(Kind::secondary, label, std::move(press), icon, height, parent) {}

KioskLift::KioskLift(QWidget* button, std::optional<qreal> radius, QWidget* parent)
    : QWidget(parent), button_(button), radius_(radius) {
    auto* box = new QHBoxLayout(this);
    box->setSpacing(0);
    // The layout makes this widget the button's parent, so the button is deleted with it and its
    // geometry is in this widget's coordinates.
    box->addWidget(button_);
    _relayout();
}

void KioskLift::_relayout() {
    const QSize room = liftRoom(kioskLift(this));
    layout()->setContentsMargins(0, 0, room.width(), room.height());
    update();
}

void KioskLift::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) _relayout();
    QWidget::changeEvent(event);
}

void KioskLift::paintEvent(QPaintEvent*) {
    const auto lift = kioskLift(this);
    // A hidden button must not leave its shadow standing alone.
    if (!lift || !button_->isVisible()) return;
    QPainter painter(this);
    paintLiftShadow(painter, button_->geometry(), radius_.value_or(kioskControlRadius(this)), *lift);
}

KioskLogo::KioskLogo(std::function<void()> longPress, QWidget* parent)
    : QWidget(parent), longPress_(std::move(longPress)) {
    setObjectName(QStringLiteral("kiosk-logo"));
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    auto* lockup = new OrvelaLockup(size, std::nullopt, this);
    // The lockup is only a picture: the hold is this element's.
    lockup->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->addWidget(lockup);
    // One hold calls back once, while the pointer is still down, however long it stays there.
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, [this] {
        if (longPress_) longPress_();
    });
}

void KioskLogo::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) hold_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    // Accepting the press keeps it from the widgets behind.
    event->accept();
}

void KioskLogo::mouseReleaseEvent(QMouseEvent* event) {
    // A release before the interval ends cancels the hold; after the timer has fired, this does
    // nothing.
    hold_.stop();
    event->accept();
}

void KioskLogo::hideEvent(QHideEvent* event) {
    // The timer would run on in a hidden widget and call back from a screen the guest has already
    // left.
    hold_.stop();
    QWidget::hideEvent(event);
}
