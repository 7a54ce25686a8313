/*
 * Keeps a filtered grid of look cards, the category chips and the look controls in step with the
 * preset store and the library. A store change or a chip click goes through _rebuild, which
 * updates the chips, hands the grid the looks that pass the filter and ends in _showPhoto; a
 * library change needs only _showPhoto. A chosen card comes back through _apply, which passes the
 * look to the library and touches no widget itself.
 */
#include "app/ui/panels/looks_panel.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/look_controls.h"
#include "app/ui/panels/look_grid.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kChipBarHeight = 44;
constexpr int kSideSpace = 16;
constexpr int kChipSpace = 8;
constexpr int kMessagePadding = 24;

// The row of category chips, wider than the panel: the wheel scrolls it sideways.
class ChipBar : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QPoint step = event->angleDelta();
        QScrollBar* bar = horizontalScrollBar();
        // A sideways delta wins over a vertical one, so an ordinary wheel moves the row too. One
        // notch of 120 shifts it by 60 pixels, and turning down gives a negative delta, which
        // moves towards the end. The scroll bar clamps the value at both ends.
        bar->setValue(bar->value() - (step.x() != 0 ? step.x() : step.y()) / 2);
        // Accepted even when the row cannot move further, so the event does not go on to the
        // parent widget.
        event->accept();
    }
};

}  // namespace

LooksPanel::LooksPanel(AppController& app, PhotoPtr photo, QWidget* parent, ThumbnailCache::Renderer renderer)
    : QWidget(parent), app_(app), photo_(std::move(photo)),
      previews_(new ThumbnailCache({}, std::move(renderer), this)) {
    setObjectName("looks-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* chipBar = new ChipBar(this);
    chipBar->setObjectName("look-categories");
    chipBar->setFixedHeight(kChipBarHeight);
    chipBar->setFrameShape(QFrame::NoFrame);
    chipBar->setWidgetResizable(true);
    chipBar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipBar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipBar->viewport()->setAutoFillBackground(false);
    chips_ = new QWidget(chipBar);
    chips_->setAutoFillBackground(false);
    chipRow_ = new QHBoxLayout(chips_);
    chipRow_->setContentsMargins(kSideSpace, 4, kSideSpace, 4);
    chipRow_->setSpacing(kChipSpace);
    // The stretch stays the last item and holds the chips to the left; _showChips inserts in front
    // of it.
    chipRow_->addStretch(1);
    chipBar->setWidget(chips_);
    column->addWidget(chipBar);

    grid_ = new LookGrid(
        *previews_, [this](const Preset* look) { _apply(look); },
        [this](const QString& id) { app_.presets().remove(id); }, this);
    column->addWidget(grid_, 1);
    noPhotoArea_ = new QWidget(this);
    auto* message = new QVBoxLayout(noPhotoArea_);
    message->setContentsMargins(kMessagePadding, kMessagePadding, kMessagePadding, kMessagePadding);
    noPhoto_ = new ThemedLabel(&TextTheme::bodySmall, noPhotoArea_);
    noPhoto_->setObjectName("looks-no-photo");
    noPhoto_->setWordWrap(true);
    noPhoto_->setAlignment(Qt::AlignCenter);
    followLanguage(noPhoto_, "Select a photo to preview looks on it.",
                   [this](const QString& text) { noPhoto_->setText(text); });
    message->addWidget(noPhoto_);
    // Has the same stretch as the grid: _showPhoto shows one or the other, and the visible one
    // takes the free height.
    column->addWidget(noPhotoArea_, 1);
    controls_ = new LookControls(app_, photo_, this);
    column->addWidget(controls_);

    connect(&app.presets(), &PresetStore::changed, this, &LooksPanel::_rebuild);
    connect(&app.library(), &Library::changed, this, &LooksPanel::_showPhoto);
    followLanguage(this, [this] { _showChips(); });
    grid_->setPhoto(photo_);
    // The grid and the controls must both exist by now, because _rebuild ends by refreshing them.
    _rebuild();
}

void LooksPanel::setPhoto(PhotoPtr photo) {
    // The grid and the controls get the new photo before _showPhoto refreshes them, so neither is
    // refreshed for the old one. A null photo is allowed and brings up the message.
    photo_ = std::move(photo);
    grid_->setPhoto(photo_);
    controls_->setPhoto(photo_);
    _showPhoto();
}

void LooksPanel::_rebuild() {
    _showChips();
    std::vector<Preset> looks;
    for (Preset& look : app_.presets().all())
        if (!filter_ || look.category() == *filter_) looks.push_back(std::move(look));
    grid_->setLooks(std::move(looks));
    const PresetStore& presets = app_.presets();
    // The badge needs both the automatic look switched on and autoLook() to yield one; otherwise
    // the grid gets none.
    grid_->setAutoLook(presets.autoEnabled() && presets.autoLook() ? presets.autoLookId() : std::nullopt);
    _showPhoto();
}

void LooksPanel::_showChips() {
    std::vector<std::optional<PresetCategory>> choices = {std::nullopt};
    for (PresetCategory category : app_.presets().categories()) choices.emplace_back(category);
    // A chip's own click also leads here. While the choices are unchanged the buttons are kept, so
    // the clicked one is not deleted in the middle of its signal.
    if (choices != chipChoices_) {
        // Other categories (a change of the store, never a tap on a chip): the chips are made anew.
        for (QToolButton* chip : chipButtons_) delete chip;
        chipButtons_.clear();
        chipChoices_ = choices;
        for (const std::optional<PresetCategory>& choice : choices) {
            QToolButton* chip = makeChip(QString(), true, chips_);
            // The choice is captured by copy, since the list it comes from is gone when the click
            // arrives.
            connect(chip, &QToolButton::clicked, this, [this, choice] {
                filter_ = choice;
                _rebuild();
            });
            // With three chips in place the count is 4, stretch included, so the next chip goes in
            // at index 3.
            chipRow_->insertWidget(chipRow_->count() - 1, chip);
            chipButtons_.push_back(chip);
        }
    }
    // Runs on every call, so a language change relabels the chips in place. Tapping the chip that
    // is already on ticks it again here, which keeps one choice marked.
    for (std::size_t i = 0; i < chipButtons_.size(); ++i) {
        setChipLabel(chipButtons_[i], chipChoices_[i] ? label(*chipChoices_[i]) : l10n::tr("All"));
        chipButtons_[i]->setChecked(chipChoices_[i] == filter_);
    }
}

void LooksPanel::_showPhoto() {
    grid_->setVisible(bool(photo_));
    noPhotoArea_->setVisible(!photo_);
    controls_->setVisible(bool(photo_));
    grid_->refresh();
    controls_->refresh();
}

void LooksPanel::_apply(const Preset* look) {
    // The photo is null while nothing is selected, and it is dereferenced below.
    if (!photo_) return;
    // Moving from look to look keeps the strength; the original is the photo at full strength.
    app_.library().applyLook(*photo_, look, look ? photo_->intensity() : 1.0);
}
