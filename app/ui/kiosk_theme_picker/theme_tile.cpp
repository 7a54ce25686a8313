/*
 * Builds the entries of the picker's list: a tile for each skin and the closing card with the
 * contact button. A tile is one button painted by hand, with its picture and labels as children
 * that let the mouse through. It decides nothing about use itself: its owner passes the focused
 * state and the places through `setShown`, which stores or displays them and asks for a repaint.
 * Keyboard focus is a separate state, kept by the focus events and joined with the other in
 * `paintEvent`.
 */
#include "app/ui/kiosk_theme_picker/theme_tile.h"

#include <QDebug>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "app/ui/kiosk_theme_picker/kiosk_theme_shot.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kPadding = 8;
constexpr qreal kShotRadius = 2;
constexpr qreal kMarkSize = 16;
constexpr qreal kTileRadius = 6;
constexpr int kCardPadding = 16;

// Without this a press on the picture or a label would land on the child, and the button around it
// would not get it directly.
void passClicks(QWidget* child) { child->setAttribute(Qt::WA_TransparentForMouseEvents); }

}  // namespace

// The skin is kept by reference, so it must outlive the tile. Name and picture are set here once;
// only the focus frame and the use row change later.
ThemeTile::ThemeTile(const KioskTheme& theme, QWidget* parent) : QAbstractButton(parent), theme_(theme) {
    setObjectName(QStringLiteral("theme-") + theme.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(theme.name());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(6);
    // A tile shows the first guest screen whatever screen is chosen for the large preview.
    auto* shot = new KioskThemeShot(theme, QString::fromLatin1(kThemeScreens[0].id), kShotRadius, this);
    passClicks(shot);
    column->addWidget(shot);
    name_ = new ThemedLabel(&TextTheme::titleSmall, this);
    name_->setText(theme.name());
    passClicks(name_);
    column->addWidget(name_);

    inUseRow_ = new QWidget(this);
    passClicks(inUseRow_);
    auto* row = new QHBoxLayout(inUseRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(new GlyphLabel(Icon::checkCircle, kMarkSize, &StudioColors::success, true, inUseRow_));
    inUse_ = new ThemedLabel(&TextTheme::bodySmall, inUseRow_);
    inUse_->setObjectName(QStringLiteral("theme-in-use"));
    inUse_->setWordWrap(true);
    row->addWidget(inUse_, 1);
    column->addWidget(inUseRow_);
    // Starts hidden, as nothing is known about use until the first `setShown`.
    inUseRow_->hide();
}

// `focused` means the skin shown in the preview, not the widget holding the input focus; the two
// can be on different tiles.
void ThemeTile::setShown(bool focused, const QStringList& inUse) {
    focused_ = focused;
    // The places are joined before they go into the translated sentence: "Booths" and "Customer
    // pages" give "In use: Booths, Customer pages".
    inUse_->setText(l10n::tr(QStringLiteral("In use: {where}"), {{QStringLiteral("where"), inUse.join(QStringLiteral(", "))}}));
    inUseRow_->setVisible(!inUse.isEmpty());
    // Cleared along with the row, because the label keeps a text with no places in it even while
    // it is hidden.
    setAccessibleDescription(inUse.isEmpty() ? QString() : inUse_->text());
    update();
}

void ThemeTile::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    // The pen is centred on its path, so the rectangle is drawn in by half the border: 1 pixel for
    // the focused tile's 2-pixel frame, 0.5 for the plain one. The frame therefore grows inwards
    // and is not clipped at the widget's edge.
    const qreal border = focused_ ? 2 : 1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(focused_ ? colors.accent : colors.line, border));
    // Focus from the keyboard fills the tile, as it does a text button.
    painter.setBrush(keyboardFocus_ && hasFocus() ? colors.accentSoft : colors.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), kTileRadius,
                            kTileRadius);
}

void ThemeTile::focusInEvent(QFocusEvent* event) {
    // The reason is known only in this event, so it is kept for painting. A mouse press also gives
    // the tile focus under `StrongFocus`, but should not fill it.
    keyboardFocus_ = isKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
    update();
}

void ThemeTile::focusOutEvent(QFocusEvent* event) {
    // Forgotten on leaving, so that each new focus is judged by its own reason.
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

// Takes the address over and keeps it for the button's later presses; the card has no other state.
CustomCard::CustomCard(QUrl contact, QWidget* parent) : QFrame(parent), address_(std::move(contact)) {
    setObjectName(QStringLiteral("theme-custom"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
    column->setSpacing(8);
    auto* title = new ThemedLabel(&TextTheme::titleSmall, this);
    // The card is filled with the accent colour, so its texts need the colour meant to stand on
    // it.
    title->color(&StudioColors::onAccent);
    title->setText(l10n::tr(QStringLiteral("Custom design")));
    column->addWidget(title);
    auto* text = new ThemedLabel(&TextTheme::bodySmall, this);
    text->color(&StudioColors::onAccent);
    text->setWordWrap(true);
    text->setText(l10n::tr(QStringLiteral("A look in your studio’s colours, logo and layout, for your studio alone, "
                                          "on the booths and the customer pages.")));
    column->addWidget(text);
    column->addSpacing(4);
    contact_ = new QPushButton(l10n::tr(QStringLiteral("Message on Zalo")), this);
    contact_->setObjectName(QStringLiteral("theme-custom-contact"));
    StudioTheme::setVariant(contact_, "tonal");
    contact_->setCursor(Qt::PointingHandCursor);
    // Decided once, here, since the address does not change afterwards. A disabled button sends no
    // clicks, so the handler below runs only with a usable address.
    contact_->setEnabled(address_.isValid() && !address_.isEmpty());
    connect(contact_, &QPushButton::clicked, this, [this] {
        // The browser's trouble is not the picker's to report.
        try {
            // Exceptions must be caught inside this handler, as Qt does not support throwing
            // through a signal's call. A failure derived from `std::exception` is logged and the
            // picker carries on.
            DesktopGoogleAuth::openInBrowser(address_);
        } catch (const std::exception& failure) {
            qInfo().noquote() << QStringLiteral("[theme] the maker's contact did not open: ") +
                                     QString::fromUtf8(failure.what());
        }
    });
    column->addWidget(contact_, 0, Qt::AlignLeft);
}

// Does not call the base class, so the frame's own drawing is left out and the rounded fill is the
// whole background; the labels and the button paint themselves over it.
void CustomCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioTheme::colors(this).accent);
    painter.drawRoundedRect(rect(), kTileRadius, kTileRadius);
}
