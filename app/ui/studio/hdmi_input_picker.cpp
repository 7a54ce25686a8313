/*
 * Lets the operator pick where live view's HDMI picture comes from, and shows the source in use. A
 * pick goes straight to the tether settings, and their changed signal brings it back through
 * _showChoice, which rebuilds the list from the stored value and the cards last fetched. The
 * camera service's changed signal updates the line of text separately. Fetching the cards is
 * asynchronous, so the list is first filled without them and filled again when they arrive.
 */
#include "app/ui/studio/hdmi_input_picker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/themed_label.h"

namespace {

// The stored setting holds one of these two words or a card's id, all in the same string, so
// _showChoice can look up the three kinds alike.
const QString kAuto = QStringLiteral("auto");
const QString kOff = QStringLiteral("off");

constexpr qreal kRefreshIconSize = 20;
constexpr int kRefreshSide = 36;

}  // namespace

HdmiInputPicker::HdmiInputPicker(AppController& app, QWidget* parent) : QWidget(parent), app_(app) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    title_ = new ThemedLabel(&TextTheme::bodySmall, this);
    title_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(4);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    choice_ = new DropDown(this);
    choice_->setObjectName(QStringLiteral("settings-hdmi"));
    // The free width decides; a long card name is cut.
    choice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // QComboBox emits activated for the user's picks and not for changes made in code, so
    // rebuilding the list does not write to the settings.
    connect(choice_, &QComboBox::activated, this,
            [this](int index) { app_.tetherSettings().setHdmiInput(choice_->itemData(index).toString()); });
    row->addWidget(choice_, 1);
    refresh_ = new IconButton(Icon::refresh, kRefreshIconSize, this);
    refresh_->setObjectName(QStringLiteral("settings-hdmi-refresh"));
    refresh_->setFixedSize(kRefreshSide, kRefreshSide);
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QAbstractButton::clicked, this, [this] { _lookForCards(); });
    row->addWidget(refresh_);
    column->addLayout(row);

    source_ = new ThemedLabel(&TextTheme::bodySmall, this);
    source_->setObjectName(QStringLiteral("settings-hdmi-source"));
    source_->setWordWrap(true);
    column->addSpacing(4);
    column->addWidget(source_);

    connect(&app_.tetherSettings(), &TetherSettings::changed, this, &HdmiInputPicker::_showChoice);
    connect(&app_.camera(), &CameraService::changed, this, &HdmiInputPicker::_showSource);
    // Fills the texts and the list for the first time, so it has to come after the widgets are
    // made.
    _retranslate();
}

void HdmiInputPicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it reappears; later ones keep the cards already found.
    if (asked_) return;
    asked_ = true;
    _lookForCards();
}

void HdmiInputPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

// Replaces cards_ as a whole once the listing is done, so a card unplugged since the last look
// drops out.
QCoro::Task<> HdmiInputPicker::_lookForCards() {
    QPointer<HdmiInputPicker> self(this);
    auto listing = app_.camera().videoInputs();
    std::vector<VideoInput> cards = co_await listing;
    // The dialog may have closed meanwhile.
    if (!self) co_return;
    cards_ = std::move(cards);
    _showChoice();
}

void HdmiInputPicker::_showChoice() {
    const QString& chosen = app_.tetherSettings().hdmiInput();
    // Clearing and refilling moves the current index several times; blocked signals keep those
    // steps from listeners.
    const QSignalBlocker quiet(choice_);
    choice_->clear();
    choice_->addItem(l10n::tr(QStringLiteral("Automatic: a capture card when plugged in")), kAuto);
    choice_->addItem(l10n::tr(QStringLiteral("Off: live view over USB")), kOff);
    bool listed = chosen == kAuto || chosen == kOff;
    for (const VideoInput& card : cards_) {
        // The card's own name, as the system gives it.
        choice_->addItem(card.name, card.id);
        listed = listed || card.id == chosen;
    }
    // With cards a and b listed and c stored, listed stays false and c is added at index 4, after
    // the two fixed items and the two cards. Without it findData would return -1 and the drop-down
    // would show no choice.
    if (!listed) choice_->addItem(l10n::tr(QStringLiteral("The chosen card (not plugged in)")), chosen);
    choice_->setCurrentIndex(choice_->findData(chosen));
}

void HdmiInputPicker::_showSource() {
    const CameraService& camera = app_.camera();
    if (camera.liveViewSource() == LiveViewSource::hdmi) {
        source_->setText(l10n::tr(QStringLiteral("Live view now comes from {name}."),
                                  {{QStringLiteral("name"), camera.hdmiName().value_or(QString())}}));
    } else {
        source_->setText(l10n::tr(QStringLiteral(
            "Sharper, smoother live view; shots still go over USB. Turn on the camera's clean HDMI output (no "
            "shooting info on screen). Without a picture from the card, live view uses USB.")));
    }
}

void HdmiInputPicker::_retranslate() {
    title_->setText(l10n::tr(QStringLiteral("Live view from an HDMI capture card (Cam Link)")));
    choice_->setAccessibleName(title_->text());
    const QString refresh = l10n::tr(QStringLiteral("Look for capture cards again"));
    refresh_->setToolTip(refresh);
    refresh_->setAccessibleName(refresh);
    _showChoice();
    _showSource();
}
