/*
 * Shows the booking found for a guest: a greeting, a card of facts and the buttons to start or go
 * back. Each change of the controller queues a rebuild; `build` then reads the preview afresh and
 * passes it to helpers that each return one finished widget. The buttons call the controller, and
 * the next change it announces redraws the screen with the new state. Only references and the
 * staff callback live between builds, so the controller and the clock must outlive the screen.
 */
#include "app/kiosk/screens/order_screen.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/l10n/tr.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/support/clock.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// Used whole at the left and right but halved at the top and bottom, so 56 gives 28 there. The
// text width in `build` subtracts it twice.
constexpr int kMargin = 56;
constexpr int kSideWidth = 520;
constexpr int kSideGap = 56;
constexpr int kCardGap = 18;
constexpr int kFactIcon = 30;
constexpr int kFactNameWidth = 170;
constexpr qreal kFactValueSize = 22;
constexpr int kActionGap = 24;
constexpr int kStartHeight = 80;
constexpr int kBackHeight = 64;
constexpr qreal kErrorSize = 17;
constexpr int kHintIcon = 34;
constexpr int kPortraitCardGap = 48;

// Plain text, so that a customer name or an error holding markup shows as typed. `color` replaces
// the colour of the style only when it is given.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent,
                    std::optional<QColor> color = std::nullopt) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style, color.value_or(style.color));
    return label;
}

// Writes a colour as style-sheet text that keeps an alpha, which `QColor::name()` leaves out by
// default. `alpha` is a fraction: 0.1 ends the text in ", 0.1)".
QString percentOf(const QColor& color, qreal alpha) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

OnlineOrderScreen::OnlineOrderScreen(KioskController& kiosk, const Clock& wall, std::function<void()> staff,
                                     QWidget* parent)
    : KioskScreen(parent), kiosk_(kiosk), wall_(wall), staff_(std::move(staff)) {
    setObjectName(QStringLiteral("kiosk-order"));
    // On this step the controller notifies on every tick, so the time left runs live.
    connect(&kiosk_, &KioskController::changed, this, &OnlineOrderScreen::rebuildSoon);
    // Has to come last and from this class: during the base constructor the virtual `build` is
    // still pure, and it reads the members set above.
    rebuild();
}

// An end equal to `now` counts as over, and a missing end falls back to the minutes as well. With
// the end at 14:10:00 and `now` at 14:07:30, 150,000 ms go to `kioskClock`.
QString OnlineOrderScreen::shootingTime(const OnlineOrderPreview& preview, const QDateTime& now) {
    if (preview.resuming() && preview.endsAt && *preview.endsAt > now) {
        const std::chrono::milliseconds left{now.msecsTo(*preview.endsAt)};
        return l10n::tr(QStringLiteral("{time} left"), {{"time", kioskClock(left)}});
    }
    return l10n::tr(QStringLiteral("{n} minutes"), {{"n", qlonglong(preview.minutes)}});
}

QWidget* OnlineOrderScreen::build(bool portrait) {
    // The pieces are created with the screen as parent and move under `arrangement` when its
    // layout takes them in, so they go when the arrangement is deleted.
    auto* arrangement = new QWidget(this);
    const std::optional<OnlineOrderPreview>& preview = kiosk_.preview();
    // The controller may hold no preview when a rebuild runs. The caller still gets a widget, only
    // an empty one, and the helpers below can rely on a booking.
    if (!preview) return arrangement;
    auto* logo = new KioskLogo(staff_, this);
    // The greeting's width on the canvas: all of it in portrait, beside the card in landscape.
    const int textWidth = width() - 2 * kMargin - (portrait ? 0 : kSideGap + kSideWidth);
    // The width is worked out because the greeting isn't laid out yet when its name is shortened.
    // On a screen 1920 wide in landscape it is 1920 - 112 - 576 = 1232; on one 1080 wide in
    // portrait, 1080 - 112 = 968.
    QWidget* greeting = _greeting(*preview, textWidth);
    auto* side = new QWidget(this);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(kActionGap);
    sideColumn->addWidget(_card(*preview));
    sideColumn->addWidget(_actions(*preview));
    if (portrait) {
        auto* column = new QVBoxLayout(arrangement);
        column->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin / 2);
        column->setSpacing(0);
        column->addWidget(logo, 0, Qt::AlignLeft);
        // The equal stretches here and below the card share the spare height, which centres
        // greeting and card between the logo and the footnote.
        column->addStretch(1);
        column->addWidget(greeting);
        column->addSpacing(kPortraitCardGap);
        column->addWidget(side);
        column->addStretch(1);
        column->addWidget(_footnote());
        return arrangement;
    }
    auto* row = new QHBoxLayout(arrangement);
    row->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin / 2);
    row->setSpacing(kSideGap);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(logo, 0, Qt::AlignLeft);
    left->addStretch(1);
    left->addWidget(greeting);
    left->addStretch(1);
    left->addWidget(_footnote());
    row->addLayout(left, 1);
    // The text width above counts on this exact width. If the card could grow, the name would be
    // shortened for more room than it has.
    side->setFixedWidth(kSideWidth);
    row->addWidget(side, 0, Qt::AlignVCenter);
    return arrangement;
}

QWidget* OnlineOrderScreen::_greeting(const OnlineOrderPreview& preview, int textWidth) {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* greeting = new QWidget(this);
    auto* column = new QVBoxLayout(greeting);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(styledLabel(l10n::tr(QStringLiteral("Hello")), KioskType::title(this), greeting, colors.textMuted));
    const QString name = preview.customerName.trimmed();
    // The name was trimmed first, so one made only of spaces gets the general welcome and not a
    // lone exclamation mark.
    const QString greeted = name.isEmpty() ? l10n::tr(QStringLiteral("Welcome!")) : name + QLatin1Char('!');
    const TextStyle display = KioskType::display(this);
    auto* nameLabel = styledLabel(greeted, display, greeting);
    nameLabel->setObjectName(QStringLiteral("kiosk-order-name"));
    nameLabel->setWordWrap(true);
    // Two lines at most; a longer name ends in an ellipsis.
    const QFontMetrics metrics(nameLabel->font());
    nameLabel->setMaximumHeight(2 * metrics.lineSpacing());
    // The text is cut as if it were one line of twice the width. Wrapping at words leaves the end
    // of the first line unused, so four average characters are held back: at 968 wide with
    // 40-pixel characters, 1936 - 160 = 1776. The metrics come from the label's own font, so its
    // style has to be set before they are read.
    nameLabel->setText(metrics.elidedText(greeted, Qt::ElideRight, 2 * textWidth - metrics.averageCharWidth() * 4));
    column->addWidget(nameLabel);
    column->addSpacing(20);
    auto* lead = styledLabel(
        preview.resuming()
            ? l10n::tr(QStringLiteral("Your session is still running. Continue where you left off."))
            : l10n::tr(QStringLiteral("Check your booking on the right. The clock starts when you tap Start shooting.")),
        KioskType::body(this), greeting);
    lead->setWordWrap(true);
    column->addWidget(lead);
    column->addSpacing(24);

    auto* remote = new QFrame(greeting);
    remote->setObjectName(QStringLiteral("kiosk-remote-hint"));
    // The rule names the object because `QLabel` is itself a `QFrame`: a rule without that
    // selector would draw the border around the icon and the hint inside as well.
    remote->setStyleSheet(QStringLiteral("#kiosk-remote-hint { background: %1; border: 1.5px solid %2; border-radius: 12px; }")
                              .arg(percentOf(colors.success, 0.1), percentOf(colors.success, 0.6)));
    auto* row = new QHBoxLayout(remote);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(iconText(Icon::qrCodeScanner), remote);
    icon->setFont(iconFont(kHintIcon));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(colors.success.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* hint = styledLabel(l10n::tr(QStringLiteral("Scan the QR on your receipt with your phone to take photos from a "
                                                     "distance: stand in the frame and tap the shutter on your phone.")),
                             KioskType::bodyStrong(this), remote);
    hint->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    column->addWidget(remote);
    return greeting;
}

QWidget* OnlineOrderScreen::_card(const OnlineOrderPreview& preview) {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("kiosk-order-card"));
    card->setStyleSheet(QStringLiteral("#kiosk-order-card { background: %1; border: 2px solid %2; border-radius: 8px; }")
                            .arg(colors.panel.name(), colors.line.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(kCardGap);
    column->addWidget(styledLabel(l10n::tr(QStringLiteral("YOUR BOOKING")), KioskType::label(this), card));
    TextStyle valueStyle = KioskType::bodyStrong(this);
    valueStyle.size = kFactValueSize;
    // Adds one row to the card. `name` is the English source text, translated here on each build;
    // it is read as Latin-1, so it has to stay within that set. `id` gives the value label an
    // object name to be found by.
    const auto fact = [&](Icon icon, const char* name, const QString& value, const char* id = nullptr) {
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        auto* glyph = new QLabel(iconText(icon), card);
        glyph->setFont(iconFont(kFactIcon));
        glyph->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textMuted.name()));
        row->addWidget(glyph);
        auto* nameLabel = styledLabel(l10n::tr(QString::fromLatin1(name)), KioskType::small(this), card);
        nameLabel->setFixedWidth(kFactNameWidth);
        nameLabel->setWordWrap(true);
        row->addWidget(nameLabel);
        auto* valueLabel = styledLabel(value, valueStyle, card);
        valueLabel->setWordWrap(true);
        if (id) valueLabel->setObjectName(QString::fromLatin1(id));
        row->addWidget(valueLabel, 1);
        column->addLayout(row);
    };
    fact(Icon::receipt, "Order", preview.code, "kiosk-order-code");
    // Facts without a value leave out their row: an empty package or camera, no picks, a total of
    // 0. The order code, time, prints and people have a row in any case.
    if (!preview.packageName.isEmpty()) fact(Icon::inventory2, "Package", preview.packageName);
    if (!preview.camera.isEmpty()) fact(Icon::photoCamera, "Camera", preview.camera, "kiosk-order-camera");
    // The clock is read again on each build, which is what makes the time left run down from one
    // rebuild to the next.
    fact(Icon::timer, "Shooting time", shootingTime(preview, wall_.now()));
    if (preview.picks > 0)
        fact(Icon::photoLibrary, "Photos to pick", l10n::tr(QStringLiteral("{n} photos"), {{"n", qlonglong(preview.picks)}}));
    fact(Icon::print, "Prints", l10n::tr(QStringLiteral("{n} photos"), {{"n", qlonglong(preview.prints)}}));
    fact(Icon::group, "People", QString::number(preview.people));
    if (preview.total > 0) fact(Icon::payments, "Paid", formatVnd(preview.total));
    return card;
}

QWidget* OnlineOrderScreen::_actions(const OnlineOrderPreview& preview) {
    auto* actions = new QWidget(this);
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kActionGap);
    const bool busy = kiosk_.busy();
    if (const std::optional<QString>& error = kiosk_.error()) {
        TextStyle errorStyle = KioskType::body(this);
        errorStyle.size = kErrorSize;
        auto* text = styledLabel(*error, errorStyle, actions, StudioTheme::colors(this).warning);
        text->setObjectName(QStringLiteral("kiosk-order-error"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    // Busy is tested first, so a session being continued also reads "Starting…" until the
    // controller is done.
    const QString startLabel = busy                 ? l10n::tr(QStringLiteral("Starting…"))
                               : preview.resuming() ? l10n::tr(QStringLiteral("Continue shooting"))
                                                    : l10n::tr(QStringLiteral("Start shooting"));
    auto* start = new KioskPrimaryButton(startLabel, nullptr, Icon::photoCamera, kStartHeight, actions);
    start->setObjectName(QStringLiteral("kiosk-order-start"));
    auto* back = new KioskSecondaryButton(l10n::tr(QStringLiteral("Not me, go back")), nullptr, std::nullopt,
                                          kBackHeight, actions);
    back->setObjectName(QStringLiteral("kiosk-order-back"));
    // Both buttons get their action only while nothing is starting. During a start neither a
    // second press nor going back reaches the controller from here.
    if (!busy) {
        start->setPress([this] {
            // The result is not waited for. The screen learns how the start went from `busy`,
            // `error` and the preview when the controller's next change rebuilds it.
            auto starting = kiosk_.startOnlineSession();
            (void)starting;
        });
        back->setPress([this] { kiosk_.cancelPreview(); });
    }
    column->addWidget(new KioskLift(start, std::nullopt, actions));
    column->addWidget(new KioskLift(back, std::nullopt, actions));
    return actions;
}

QWidget* OnlineOrderScreen::_footnote() {
    auto* footnote =
        styledLabel(l10n::tr(QStringLiteral("Not you? Go back and check the PIN on your slip.")), KioskType::small(this), this);
    footnote->setWordWrap(true);
    return footnote;
}
