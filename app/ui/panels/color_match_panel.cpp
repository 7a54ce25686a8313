/*
 * Lets the operator pick a colour reference for the photo and set how strongly it applies. A
 * change of tab, category or reference store goes through _rebuild, which refills the grid and
 * ends in _showPhoto; a change of photo or library needs _showPhoto alone. Edits go out through
 * editorFor, and the widgets are then brought up to date by the library's change signal. Adding a
 * reference runs as a coroutine that may outlast the panel.
 */
#include "app/ui/panels/color_match_panel.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/looks/color_ref_store.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/color_match_edits.h"
#include "app/ui/panels/color_ref_grid.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/snack_bar.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"
#include "app/ui/thumbnail_cache.h"

namespace {

constexpr int kSideSpace = 16;
constexpr int kSpace = 8;
constexpr int kAddIcon = 18;

// The strength area, with a line on its top edge.
class LinedArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(0, 0, width(), 1), StudioTheme::colors(this).line);
    }
};

std::vector<ColorRef> builtInOf(ColorRefCategory category) {
    std::vector<ColorRef> references;
    for (const ColorRef& reference : ColorRef::builtIn())
        if (reference.category() == category) references.push_back(reference);
    return references;
}

}  // namespace

// Builds the widgets from top to bottom, then connects the stores, and takes the photo last, since
// showing it touches the grid and the strength area. `app` is kept by reference and must outlive
// the panel.
ColorMatchPanel::ColorMatchPanel(AppController& app, PhotoPtr photo, QWidget* parent,
                                 ThumbnailCache::Renderer renderer)
    : QWidget(parent), app_(app), previews_(new ThumbnailCache({}, std::move(renderer), this)) {
    setObjectName("color-match-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(kSideSpace, 0, kSideSpace, 0);
    topColumn->setSpacing(0);
    tabs_ = new SegmentRow(QStringLiteral("color-match-tab"), SegmentRow::Mark::none,
                           [this](int tab) {
                               // Tab 1 is the operator's own references, in the order _showTabs
                               // lists them. The flag has to be set before _rebuild, which reads
                               // it.
                               own_ = tab == 1;
                               _rebuild();
                           },
                           top);
    tabs_->setObjectName("color-match-tabs");
    followLanguage(tabs_, [this] { _showTabs(); });
    topColumn->addWidget(tabs_);
    topColumn->addSpacing(kSpace);

    categories_ = new QWidget(top);
    auto* flow = new FlowLayout(kSpace, categories_);
    for (ColorRefCategory category : kColorRefCategories) {
        QToolButton* chip = makeChip(QString(), true, categories_);
        followLanguage(chip, [chip, category] { setChipLabel(chip, label(category)); });
        // The chip does not check itself when pressed; _rebuild checks the one whose category
        // equals category_.
        connect(chip, &QToolButton::clicked, this, [this, category] {
            category_ = category;
            _rebuild();
        });
        // Kept in the order of kColorRefCategories, because _rebuild pairs chips and categories by
        // index.
        categoryChips_.push_back(chip);
        flow->addWidget(chip);
    }
    topColumn->addWidget(categories_);

    add_ = new QPushButton(top);
    add_->setObjectName("color-match-add");
    add_->setIconSize({kAddIcon, kAddIcon});
    followLanguage(add_, "Add reference photo…", [this](const QString& text) {
        add_->setText(text);
        add_->setAccessibleName(text);
    });
    addSpinner_ = spinnerIn(add_);
    addSpinner_->hide();
    connect(add_, &QPushButton::clicked, this, &ColorMatchPanel::_addReference);
    topColumn->addWidget(add_, 0, Qt::AlignLeft);
    column->addWidget(top);
    column->addSpacing(kSpace);

    // Deleting a card changes just the store; its changed signal, connected below, brings the grid
    // up to date through _rebuild.
    grid_ = new ColorRefGrid(
        *previews_, [this](const ColorRef& reference) { _apply(reference); },
        [this](const QString& id) { app_.colorRefs().remove(id); }, this);
    column->addWidget(grid_, 1);
    empty_ = new ThemedLabel(&TextTheme::bodySmall, this);
    empty_->setObjectName("color-match-empty");
    empty_->setWordWrap(true);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(kSideSpace, 0, kSideSpace, 0);
    followLanguage(empty_, "Add a photo whose colours you like; its colour mood can then be applied to any photo.",
                   [this](const QString& text) { empty_->setText(text); });
    column->addWidget(empty_, 1);

    strengthArea_ = new LinedArea(this);
    strengthArea_->setObjectName("color-match-strength-area");
    auto* area = new QVBoxLayout(strengthArea_);
    // The extra pixel at the top is for the line that LinedArea paints there: 1 for the line and 8
    // of space.
    area->setContentsMargins(kSideSpace, kSpace + 1, kSideSpace, kSpace);
    area->setSpacing(4);
    strength_ = new AdjustSlider({.min = 0,
                                  .max = 1,
                                  .defaultValue = kDefaultMatchStrength,
                                  .onChanged =
                                      [this](double value) {
                                          if (!photo_) return;
                                          // The editor is made at the time of the change from the
                                          // present photo_, so the slider follows a new selection
                                          // without being rebuilt. The copy starts from the
                                          // photo's present adjustments and replaces the strength
                                          // alone.
                                          editorFor(app_, photo_, QStringLiteral("Color match"))(
                                              photo_->adjustments().copyWith({.matchStrength = value}));
                                      },
                                  .format = [](double value) { return AdjustSlider::percentReadout(value); }},
                                 strengthArea_);
    strength_->setObjectName("color-match-strength");
    followLanguage(strength_, "Strength", [this](const QString& text) { strength_->setLabel(text); });
    area->addWidget(strength_);
    auto* remove = new QPushButton(strengthArea_);
    remove->setObjectName("color-match-remove");
    StudioTheme::setVariant(remove, "text");
    followLanguage(remove, "Remove color match", [remove](const QString& text) {
        remove->setText(text);
        remove->setAccessibleName(text);
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (photo_)
            editorFor(app_, photo_, QStringLiteral("Color match off"))(withoutColorMatch(photo_->adjustments()));
    });
    area->addWidget(remove, 0, Qt::AlignLeft);
    column->addWidget(strengthArea_);

    connect(&app.colorRefs(), &ColorRefStore::changed, this, &ColorMatchPanel::_rebuild);
    connect(&app.library(), &Library::changed, this, &ColorMatchPanel::_showPhoto);
    photo_ = std::move(photo);
    grid_->setPhoto(photo_);
    // Gives the add button its first icon and hides the spinner.
    _setAdding(false);
    _rebuild();
}

// Leaves the tab, the category and the list of references as they are; the previews, the marks and
// the strength change with the photo.
void ColorMatchPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    grid_->setPhoto(photo_);
    _showPhoto();
}

void ColorMatchPanel::_showTabs() {
    // The selected index is passed along with the texts, so new labels after a change of language
    // keep the chosen tab.
    tabs_->setSegments({{l10n::tr("Built-in")}, {l10n::tr("My references")}}, own_ ? 1 : 0);
}

// Brings the whole panel in line with own_, category_ and the store. The category chips belong to
// the built-in tab and the add button to the other, so one of the two is shown at a time.
void ColorMatchPanel::_rebuild() {
    _showTabs();
    categories_->setVisible(!own_);
    add_->setVisible(own_);
    for (std::size_t i = 0; i < categoryChips_.size(); ++i)
        categoryChips_[i]->setChecked(kColorRefCategories[i] == category_);
    std::vector<ColorRef> references = own_ ? app_.colorRefs().userRefs() : builtInOf(category_);
    // Read before the move below, after which the vector's content is no longer to be relied on.
    const bool empty = references.empty();
    grid_->setReferences(std::move(references), own_);
    grid_->setVisible(!empty);
    // The grid and the hint take turns in the same space: an empty list shows the hint, any other
    // the grid.
    empty_->setVisible(empty);
    _showPhoto();
}

void ColorMatchPanel::_showPhoto() {
    grid_->refresh();
    // The strength area needs a photo with exactly six statistics. A photo without a match has
    // none, so the area is hidden and the slider is left untouched.
    const bool matched = photo_ && photo_->adjustments().fields().matchStats.size() == 6;
    strengthArea_->setVisible(matched);
    if (matched) strength_->setValue(photo_->adjustments().fields().matchStrength);
}

void ColorMatchPanel::_apply(const ColorRef& reference) {
    // Cards can be pressed while no photo is selected; there is nothing to edit then.
    if (!photo_) return;
    editorFor(app_, photo_, QStringLiteral("Color match: ") + reference.name())(
        matchedTo(photo_->adjustments(), reference));
}

// The one place that sets the busy state, so the flag, the button and the spinner agree. While
// busy, a blank icon of the same size takes the place of the plus, under the spinner.
void ColorMatchPanel::_setAdding(bool adding) {
    adding_ = adding;
    add_->setEnabled(!adding);
    addSpinner_->setVisible(adding);
    add_->setIcon(adding ? blankIcon(kAddIcon) : glyphIcon(Icon::add, kAddIcon, StudioTheme::colors(this).text));
}

void ColorMatchPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The icon was drawn in the old theme's text colour, so it has to be made again. Passing the
    // present state keeps the spinner of an addition that is still running.
    if (event->type() == QEvent::PaletteChange) _setAdding(adding_);
}

void ColorMatchPanel::_addReference() {
    // One addition at a time: the flag is set once a file is chosen and cleared when the coroutine
    // ends.
    if (adding_) return;
    const std::optional<std::filesystem::path> file = pickImageFile(this, l10n::tr("Add reference"));
    if (!file) return;
    _setAdding(true);
    // The lambda captures nothing and takes all it needs as parameters: those are copied into the
    // coroutine, while captures would be gone with the lambda object at the first suspension. The
    // QPointer turns null if the panel is deleted meanwhile; `app` is a reference and must outlive
    // the task.
    [](AppController& app, QPointer<ColorMatchPanel> panel, std::filesystem::path file) -> QCoro::Task<> {
        try {
            auto measuring = app.labStats(file);
            const std::vector<double> stats = co_await measuring;
            // Stored through `app`, so the reference is kept even if the panel has closed. The
            // name is the file's without its last extension: "beach.final.jpg" becomes
            // "beach.final".
            app.colorRefs().add(QString::fromStdString(file.stem().string()), stats);
        } catch (const std::exception& error) {
            // Nothing is stored; the operator learns why the button did nothing.
            if (panel)
                showSnackBar(panel, l10n::tr("Could not add reference: {error}",
                                             {{"error", QString::fromUtf8(error.what())}}));
        }
        // Reached after success and failure alike, so the button can be used again.
        if (panel) panel->_setAdding(false);
    }(app_, this, *file);
}
