/*
 * Builds the summary column once and refreshes it through setState(), which sets texts and
 * visibility from the facts and conditions it is given. It keeps no copy of them: besides its
 * widgets it remembers only which skin the preview shows. Presses leave as signals, two from the
 * buttons and one from the preview, whose mouse events come in through eventFilter(). Since texts
 * are translated inside setState(), a change of language shows after its next call.
 */
#include "app/ui/initial_badge.h"
#include "app/ui/start/start_summary.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kOpenHeight = 52;
constexpr int kLookMaxWidth = 560;
constexpr qreal kLookRadius = 4;
const QString kWelcomeScreen = QStringLiteral("welcome");

}  // namespace

StartSummary::StartSummary(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(16);

    identity_ = new QWidget;
    auto* identityRow = new QHBoxLayout(identity_);
    identityRow->setContentsMargins(0, 0, 0, 0);
    identityRow->setSpacing(12);
    avatar_ = new InitialBadge(&StudioColors::panel, QStringLiteral("?"));
    identityRow->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    studioName_ = new ThemedLabel(&TextTheme::titleSmall);
    kioskName_ = new ThemedLabel(&TextTheme::bodySmall);
    // Both names come from the account, so they are shown as plain text and not read as markup.
    for (ThemedLabel* label : {studioName_, kioskName_}) {
        label->setTextFormat(Qt::PlainText);
        names->addWidget(label);
    }
    identityRow->addLayout(names, 1);
    column->addWidget(identity_);

    headline_ = new ThemedLabel(&TextTheme::displaySmall);
    headline_->weight(700);
    headline_->setWordWrap(true);
    lead_ = new ThemedLabel(&TextTheme::bodyLarge);
    lead_->color(&StudioColors::textMuted);
    lead_->setWordWrap(true);
    column->addWidget(headline_);
    column->addWidget(lead_);

    open_ = new QPushButton;
    open_->setObjectName(QStringLiteral("start-open-selfbooth"));
    StudioTheme::setVariant(open_, "filled");
    open_->setFixedHeight(kOpenHeight);
    open_->setCursor(Qt::PointingHandCursor);
    connect(open_, &QPushButton::clicked, this, &StartSummary::openPressed);
    column->addWidget(open_, 0, Qt::AlignLeft);

    // A widget of its own, so that the text and Cancel are shown and hidden together.
    countdown_ = new QWidget;
    countdown_->setObjectName(QStringLiteral("start-countdown"));
    auto* countdownRow = new QHBoxLayout(countdown_);
    countdownRow->setContentsMargins(0, 0, 0, 0);
    countdownRow->setSpacing(8);
    countdownText_ = new ThemedLabel(&TextTheme::bodyMedium);
    countdownRow->addWidget(countdownText_);
    cancel_ = new QPushButton;
    cancel_->setObjectName(QStringLiteral("start-countdown-cancel"));
    StudioTheme::setVariant(cancel_, "text");
    cancel_->setCursor(Qt::PointingHandCursor);
    connect(cancel_, &QPushButton::clicked, this, &StartSummary::cancelPressed);
    countdownRow->addWidget(cancel_);
    countdownRow->addStretch(1);
    column->addWidget(countdown_);

    missing_ = new ThemedLabel(&TextTheme::bodyMedium);
    missing_->setObjectName(QStringLiteral("start-missing"));
    missing_->color(&StudioColors::warning);
    missing_->setWordWrap(true);
    column->addWidget(missing_);

    // Kept as a member because showLook() puts the picture in later, above the name.
    lookBox_ = new QVBoxLayout;
    lookBox_->setContentsMargins(0, 0, 0, 0);
    lookBox_->setSpacing(8);
    lookName_ = new ThemedLabel(&TextTheme::bodySmall);
    lookName_->setTextFormat(Qt::PlainText);
    lookName_->setWordWrap(true);
    lookBox_->addWidget(lookName_);
    column->addLayout(lookBox_);
    column->addStretch(1);
    // Comes last, as it needs open_ to exist.
    applyColors();
}

void StartSummary::setState(const StartFacts& facts, const StartConditions& conditions, const KioskTheme& look,
                            std::optional<int> secondsLeft) {
    const bool accountKnown = facts.account.has_value();
    // The account alone decides, not facts.signedIn. Without one the old texts stay in the labels
    // but are hidden with the row.
    identity_->setVisible(accountKnown);
    if (accountKnown) {
        avatar_->setName(facts.account->studioName);
        studioName_->setText(facts.account->studioName);
        kioskName_->setText(l10n::tr("Kiosk “{name}”", {{"name", facts.account->kioskName}}));
        // An empty name would leave a pair of empty quotes, so the line goes.
        kioskName_->setVisible(!facts.account->kioskName.isEmpty());
    }

    const bool ready = conditions.ready();
    headline_->setText(startHeadline(conditions));
    lead_->setText(ready ? l10n::tr("Open it so customers can enter their PIN. Staff leave it with Esc or a long "
                                    "press on the logo, then their PIN.")
                         : l10n::tr("Do the steps on the right. Once they are all green, open the selfbooth and "
                                    "customers can enter their PIN."));
    open_->setText(l10n::tr("Open selfbooth"));
    open_->setEnabled(ready);
    // Shown only when the program has set the call; being ready decides just whether the button
    // can be pressed.
    open_->setVisible(static_cast<bool>(KioskCalls::openSelfbooth));

    countdownText_->setText(l10n::tr("Opens by itself in {n} s", {{"n", secondsLeft.value_or(0)}}));
    cancel_->setText(l10n::tr("Cancel"));
    // All three must hold. secondsLeft is tested for having a value, not for its number, so a
    // countdown at 0 still shows "Opens by itself in 0 s".
    countdown_->setVisible(ready && secondsLeft && KioskCalls::openSelfboothDirectly);

    missing_->setText(ready ? QString() : stillNeeded(conditions));
    missing_->setVisible(!ready);

    showLook(look);
    lookName_->setText(l10n::tr("What customers see: {name}", {{"name", look.name()}}));
}

void StartSummary::showLook(const KioskTheme& look) {
    // Each setState() comes through here, so the picture is rebuilt only when the skin's id
    // differs from the one shown. Where the call is not set there is no picture, only the name.
    if (!KioskCalls::kioskThemeShot || (lookShot_ && lookShotId_ == look.id)) return;
    // The picture belongs to one skin: another skin gets a picture of its own.
    delete lookShot_;
    lookShot_ = KioskCalls::kioskThemeShot(look, kWelcomeScreen, kLookRadius, this);
    lookShotId_ = look.id;
    lookShot_->setObjectName(QStringLiteral("start-theme-preview"));
    lookShot_->setMaximumWidth(kLookMaxWidth);
    lookShot_->setCursor(Qt::PointingHandCursor);
    lookShot_->installEventFilter(this);
    // Index 0 keeps the picture above lookName_, also after a replacement.
    lookBox_->insertWidget(0, lookShot_);
}

bool StartSummary::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lookShot_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* release = static_cast<QMouseEvent*>(event);
        // Acts like a button: a press that is dragged off the picture and released outside does
        // nothing. position() is relative to the watched widget, as is rect().
        if (release->button() == Qt::LeftButton && lookShot_->rect().contains(release->position().toPoint()))
            emit lookPressed();
    }
    // The base returns false, so the picture still gets the event itself.
    return QWidget::eventFilter(watched, event);
}

void StartSummary::applyColors() {
    const qreal iconSize = StudioTheme::of(this).metrics.iconSize;
    // The icon is made with one given colour, which is why event() calls this again when the
    // palette or style changes.
    open_->setIcon(glyphIcon(Icon::photoCameraFront, iconSize, StudioTheme::colors(this).onAccent));
    open_->setIconSize(QSize(qRound(iconSize), qRound(iconSize)));
}

bool StartSummary::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColors();
    return QWidget::event(event);
}
