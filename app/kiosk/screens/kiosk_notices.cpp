/*
 * Paints the kiosk's countdown number and builds two notices about camera trouble. The countdown
 * chooses its look from the current skin on every paint, so it keeps no style of its own. Both
 * notices create their labels first, then run one step that sets fonts and colours and another
 * that sets texts. Their change events repeat the matching step when the theme or the language
 * changes, so whatever depends on either belongs in those steps and not in the constructor. The
 * second notice also looks up a staff fix by searching the camera's error text for known
 * fragments.
 */
#include "app/kiosk/screens/kiosk_notices.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>
#include <array>
#include <initializer_list>

#include "app/kiosk/kiosk_skin.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// The bauble's diameter as a share of the widget's size; the digit shares below are taken of the
// drawn circle's height. At size 128 the bauble is 102.4 across and its digits are 0.55 of that,
// about 56 px.
constexpr qreal kBaubleShare = 0.8;
constexpr qreal kBaubleBorder = 6;
constexpr qreal kBaubleDigits = 0.55;
constexpr qreal kLiftedDigits = 0.56;
constexpr qreal kPlainDigits = 0.58;
constexpr qreal kDiscBorder = 3;
const QColor kCream(0xFF, 0xF6, 0xE5);
const QColor kBrightRed(0xE5, 0x2A, 0x2A);
const QColor kDarkRed(0x7A, 0x0E, 0x12);

constexpr int kNoticeBorder = 2;
constexpr qreal kNoticeIcon = 30;
constexpr qreal kNoticeFirst = 20;
constexpr qreal kNoticeSecond = 15;
constexpr qreal kLiveGuest = 20;
constexpr qreal kLiveFix = 17;
constexpr qreal kLiveError = 13;

// A line of plain text, wrapped.
QLabel* noticeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Keeps an error text that happens to contain markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The body face of the theme at `label`, at `size` px in `color`.
void styleNoticeLine(QLabel* label, qreal size, const QColor& color) {
    TextStyle style = KioskType::body(label);
    style.size = size;
    applyTextStyle(label, style, color);
}

bool themeChange(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
}

// Any one of the fragments is enough for a match. They must be written in lower case, because the
// error is lowered before the search. The fix is the English text handed to the translation at
// lookup time.
struct LiveViewHint {
    std::initializer_list<const char*> fragments;
    const char* fix;
};

// Searched in this order: the first row with a fragment in the error gives the fix.
const std::array<LiveViewHint, 8> kLiveViewHints = {{
    {{"p/a/s/m"}, "Turn the camera's mode dial to P, A, S or M (not AUTO or a scene mode)."},
    {{"no card", "card error", "card unformatted"},
     "Put a memory card in the camera (formatted in the camera), or set it to shoot without a card."},
    {{"card protected"}, "Unlock the memory card (the small switch on its side)."},
    {{"battery"}, "Charge the battery or use the mains adapter."},
    {{"temperature"}, "The camera is too hot: turn it off for a few minutes."},
    {{"mirror-up", "fully pressed", "shooting operation"},
     "Release the shutter button and turn mirror-up off, then try again."},
    {{"sdram"}, "The camera is still saving a photo: wait a moment."},
    {{"not supported"},
     "This camera does not send live view over USB. Add an HDMI capture card: an HDMI cable from the camera to the "
     "card, the card into the computer, and turn on HDMI live view in Settings."},
}};

}  // namespace

KioskCountdown::KioskCountdown(int number, qreal size, QWidget* parent)
    : QWidget(parent), number_(number), size_(size) {
    setObjectName(QStringLiteral("kiosk-countdown"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout then gives the widget exactly its sizeHint, so the circle is neither cut off nor
    // surrounded by spare room.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A repaint is enough, with no new layout, since the size hint does not depend on the number.
void KioskCountdown::setNumber(int number) {
    if (number == number_) return;
    number_ = number;
    update();
}

QSize KioskCountdown::sizeHint() const {
    // The lifted look needs room for the shifted disc behind the face: size 128 with an offset of
    // 4, 6 asks for 132 x 134.
    const auto lift = skinOf(this).lifted ? skinOf(this).liftOffset : QPointF();
    return {int(std::ceil(size_ + lift.x())), int(std::ceil(size_ + lift.y()))};
}

void KioskCountdown::paintEvent(QPaintEvent*) {
    const KioskSkin& skin = skinOf(this);
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle is measured from size_ and not from rect(), which leaves the extra strip of the
    // size hint to the shifted disc.
    const QRectF whole(0, 0, size_, size_);
    QRectF circle = whole;
    QColor digits = Qt::white;
    TextStyle style = KioskType::display(this);
    qreal share = kPlainDigits;
    // Tested before the lifted look, so a Christmas skin that is also lifted gets the bauble.
    if (skin.screenSet == KioskScreens::christmas) {
        const qreal side = kBaubleShare * size_;
        circle = QRectF(whole.center() - QPointF(side, side) / 2, QSizeF(side, side));
        // The bright spot sits 30% in from the left and the top, as if lit from there. With a side
        // of 102.4 the centre is 30.7 in and dark red is reached at a radius of 81.9.
        QRadialGradient bauble(circle.topLeft() + QPointF(side, side) * 0.3, side * 0.8);
        bauble.setColorAt(0, kBrightRed);
        bauble.setColorAt(1, kDarkRed);
        painter.setBrush(bauble);
        painter.setPen(QPen(kCream, kBaubleBorder));
        // A pen straddles its outline, so moving in by half the border keeps the whole stroke
        // inside the circle.
        painter.drawEllipse(circle.adjusted(kBaubleBorder / 2, kBaubleBorder / 2, -kBaubleBorder / 2, -kBaubleBorder / 2));
        digits = kCream;
        share = kBaubleDigits;
    } else if (skin.lifted) {
        // A skin without an ink of its own uses the theme's text colour.
        const QColor ink = skin.ink.value_or(colors.text);
        const qreal inset = kDiscBorder / 2;
        const QRectF disc = whole.adjusted(inset, inset, -inset, -inset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // Drawn first, so that the face covers all of it but the shifted edge.
        painter.drawEllipse(disc.translated(skin.liftOffset));
        painter.setPen(QPen(ink, kDiscBorder));
        painter.setBrush(colors.surface);
        painter.drawEllipse(disc);
        digits = colors.text;
        share = kLiftedDigits;
    } else {
        const qreal inset = kDiscBorder / 2;
        // The factors are opacities turned into 0 to 255 alpha values, rounded down: 0.85 gives
        // 216 and 0.55 below gives 140.
        painter.setPen(QPen(QColor(255, 255, 255, int(0.85 * 255)), kDiscBorder));
        painter.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        painter.drawEllipse(whole.adjusted(inset, inset, -inset, -inset));
        // The plain look keeps the body face, extra bold (Qt 6.4 cannot ask a face for its
        // tabular figures).
        style = KioskType::body(this);
        style.font.setWeight(QFont::ExtraBold);
    }
    // Sized by the circle and not by the widget, so the digits shrink along with the smaller
    // bauble. This must follow the branches, because the plain look replaces the whole style.
    setLogicalPixelSize(style.font, share * circle.height());
    painter.setFont(style.font);
    painter.setPen(digits);
    painter.drawText(circle, Qt::AlignCenter, QString::number(number_));
}

NoCameraNotice::NoCameraNotice(bool dark, QWidget* parent) : QWidget(parent), dark_(dark) {
    setObjectName(QStringLiteral("kiosk-no-camera"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    icon_ = new QLabel(iconText(Icon::warning), this);
    icon_->setFont(iconFont(kNoticeIcon));
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    first_ = noticeLabel(this);
    second_ = noticeLabel(this);
    // Equal stretches above and below keep the two lines centred beside the icon when the notice
    // is taller than its text.
    lines->addStretch(1);
    lines->addWidget(first_);
    lines->addWidget(second_);
    lines->addStretch(1);
    row->addLayout(lines, 1);
    // Both steps use the labels through their pointers, so they can run only once all of them
    // exist.
    _restyle();
    _retranslate();
}

// Colours are read from the theme anew on each call. Only the children's palettes and fonts are
// set, so a palette change handled here does not cause another one on this widget.
void NoCameraNotice::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    QPalette warning = icon_->palette();
    warning.setColor(QPalette::WindowText, colors.warning);
    icon_->setPalette(warning);
    QColor faded = Qt::white;
    faded.setAlphaF(0.7);
    styleNoticeLine(first_, kNoticeFirst, dark_ ? QColor(Qt::white) : colors.text);
    styleNoticeLine(second_, kNoticeSecond, dark_ ? faded : colors.textMuted);
}

void NoCameraNotice::_retranslate() {
    first_->setText(l10n::tr(QStringLiteral("The camera is not connected. Please ask the staff for help.")));
    second_->setText(l10n::tr(QStringLiteral("Staff: half-press the shutter button to wake the camera.")));
}

void NoCameraNotice::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    if (themeChange(event)) _restyle();
    QWidget::changeEvent(event);
}

void NoCameraNotice::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.warning, kNoticeBorder));
    painter.setBrush(dark_ ? QColor(0, 0, 0, int(0.6 * 255)) : colors.panel);
    // Half the border, 1 px, keeps the stroke within the widget's edge.
    const qreal inset = kNoticeBorder / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
}

// Matches without regard to case and stops at the first row that fits. "Card error: card
// protected" gets the advice to insert a card, since "card error" stands in an earlier row than
// "card protected". An error matching no row gives none.
std::optional<QString> NoLivePictureNotice::hint(const QString& error) {
    const QString lowered = error.toLower();
    for (const LiveViewHint& row : kLiveViewHints) {
        for (const char* fragment : row.fragments) {
            if (lowered.contains(QLatin1String(fragment))) return l10n::tr(QString::fromLatin1(row.fix));
        }
    }
    return std::nullopt;
}

NoLivePictureNotice::NoLivePictureNotice(std::optional<QString> error, QWidget* parent)
    : QWidget(parent), error_(std::move(error)) {
    setObjectName(QStringLiteral("no-live-picture"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->addStretch(1);
    guest_ = noticeLabel(this);
    column->addWidget(guest_);
    // The fix line exists only when the error is recognised. An unknown error shows as its bare
    // text, and without an error only the guest's line is there.
    if (error_ && hint(*error_)) {
        fix_ = noticeLabel(this);
        fix_->setObjectName(QStringLiteral("no-live-picture-fix"));
        column->addWidget(fix_);
    }
    if (error_) {
        shownError_ = noticeLabel(this);
        shownError_->setObjectName(QStringLiteral("no-live-picture-error"));
        // Set once here and not in _retranslate, because the camera's text is shown as it came.
        shownError_->setText(*error_);
        column->addWidget(shownError_);
    }
    column->addStretch(1);
    // Has to come after the last label is created, since it reaches only the children that exist
    // by now.
    for (QLabel* label : findChildren<QLabel*>()) label->setAlignment(Qt::AlignCenter);
    _restyle();
    _retranslate();
}

void NoLivePictureNotice::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    styleNoticeLine(guest_, kLiveGuest, colors.textMuted);
    if (fix_) styleNoticeLine(fix_, kLiveFix, colors.warning);
    if (shownError_) styleNoticeLine(shownError_, kLiveError, colors.textMuted);
}

void NoLivePictureNotice::_retranslate() {
    guest_->setText(l10n::tr(QStringLiteral("No live picture. Shoot with the button below.")));
    // The fix is looked up again to get it in the new language. Both dereferences hold because
    // fix_ is created only when error_ has a hint, and error_ does not change afterwards.
    if (fix_) fix_->setText(l10n::tr(QStringLiteral("Staff: {fix}"), {{"fix", *hint(*error_)}}));
}

void NoLivePictureNotice::changeEvent(QEvent* event) {
    // A language change touches only texts and a theme change only looks; the base class still
    // gets every event.
    if (event->type() == QEvent::LanguageChange) _retranslate();
    if (themeChange(event)) _restyle();
    QWidget::changeEvent(event);
}
