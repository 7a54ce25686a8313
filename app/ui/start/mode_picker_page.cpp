/*
 * Shows the start modes as cards and stores the chosen one when Continue is pressed. A press on a
 * card goes through picked() to select(), which records the mode in selected_ and passes the new
 * state to the cards, so they act as one exclusive group. Continue then writes selected_ to the
 * kiosk settings; until that press the choice lives in this page alone. The cards flow in a row or
 * a column depending on the page width.
 */
#include "app/ui/start/mode_picker_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QScrollArea>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/start/mode_card.h"
#include "app/ui/start/start_top_bar.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kMargin = 24;
constexpr int kCardGap = 24;
// Repeats the fixed width that ModeCard gives itself, so both must change together. With it the
// side-by-side limit is 2 * 380 + 24 + 2 * 24 = 832.
constexpr int kCardWidth = 380;
constexpr int kContinueHeight = 52;
// Two cards, their gap and the margins.
constexpr int kSideBySideWidth = 2 * kCardWidth + kCardGap + 2 * kMargin;

const ModeCard::Texts kSelfboothTexts{
    "Selfbooth",
    "Customers enter the PIN on their receipt and shoot by themselves. The app opens into the selfbooth.",
    {"Needs the studio account, Google Drive and a camera", "Staff leave the selfbooth with their PIN"}};
const ModeCard::Texts kEditorTexts{
    "Photo editing",
    "A photographer shoots. The app opens into the photo editor, as before.",
    {"Tethered shooting, presets and export", "The selfbooth still opens from the top bar"}};

}  // namespace

// selected_ starts with a real mode, so Continue has something to store even if no card was
// pressed.
ModePickerPage::ModePickerPage(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller), selected_(KioskSettings::selfbooth) {
    setAutoFillBackground(true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new StartTopBar({}));

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    // This stretch and the one after the button share the spare height, which centres the content
    // vertically.
    column->addStretch(1);

    title_ = new ThemedLabel(&TextTheme::displaySmall);
    title_->weight(700);
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    subtitle_ = new ThemedLabel(&TextTheme::bodyMedium);
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(8);
    column->addWidget(subtitle_);
    column->addSpacing(32);

    cardRow_ = new QBoxLayout(QBoxLayout::LeftToRight);
    cardRow_->setSpacing(kCardGap);
    cards_ = {new ModeCard(KioskSettings::selfbooth, Icon::photoCameraFront, kSelfboothTexts),
              new ModeCard(KioskSettings::editor, Icon::tune, kEditorTexts)};
    for (ModeCard* card : cards_) {
        cardRow_->addWidget(card, 0, Qt::AlignHCenter);
        connect(card, &ModeCard::picked, this, [this, card] { select(card->mode()); });
    }
    column->addLayout(cardRow_);
    column->setAlignment(cardRow_, Qt::AlignHCenter);
    column->addSpacing(32);

    continue_ = new QPushButton;
    continue_->setObjectName(QStringLiteral("start-mode-continue"));
    StudioTheme::setVariant(continue_, "filled");
    continue_->setFixedHeight(kContinueHeight);
    continue_->setCursor(Qt::PointingHandCursor);
    connect(continue_, &QPushButton::clicked, this,
            [this] { controller_.kiosk().update({.startMode = selected_}); });
    column->addWidget(continue_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    scroll->setWidget(content);
    page->addWidget(scroll, 1);
    // The cards are created unselected, so the initial choice has to be marked here, after cards_
    // is filled. The argument is selected_ itself, which makes the assignment in select() a
    // harmless self-assignment.
    select(selected_);
    retranslate();
}

void ModePickerPage::select(const QString& mode) {
    selected_ = mode;
    for (ModeCard* card : cards_) card->setSelected(card->mode() == mode);
}

void ModePickerPage::retranslate() {
    title_->setText(l10n::tr(QStringLiteral("How do you use Orvela?")));
    subtitle_->setText(l10n::tr(QStringLiteral("Pick one now. You can change it in Settings.")));
    continue_->setText(l10n::tr(QStringLiteral("Continue")));
    for (ModeCard* card : cards_) card->retranslate();
}

void ModePickerPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void ModePickerPage::resizeEvent(QResizeEvent* event) {
    // At a page width of 832 the two cards still fit side by side; at 831 they are stacked.
    // Turning the existing layout keeps the same card widgets and their selection.
    cardRow_->setDirection(width() >= kSideBySideWidth ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    QWidget::resizeEvent(event);
}
