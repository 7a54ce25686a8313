/*
 * Lays out the ID photo tool: three tab pages and a rotation slider in a scroll area, above a
 * fixed footer with the save button. Most controls send a one-field change to the controller,
 * whose changed signal runs _show, and _show sets the widgets from the controller's state and asks
 * for a fresh preview. The retouch sliders differ: they edit the photo's own adjustments through
 * edit_, and library changes lead to _show as well. Several lists of widgets run parallel to
 * constant tables and are matched by index, so their orders must agree.
 */
#include "app/ui/panels/id_photo_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cstring>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/id_photo_controller.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/panels/panel_section.h"
#include "app/ui/snack_bar.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSideSpace = 16;
constexpr int kTabSideSpace = 8;
constexpr int kTabPadding = 8;
constexpr int kChipGap = 8;
constexpr int kRowGap = 6;
constexpr int kBeforeRotate = 16;
constexpr int kSwatch = 12;
constexpr int kSaveIcon = 18;
constexpr int kStepButton = 32;
constexpr int kCopiesBox = 40;
// The size list shows this many sizes of a category until "Show all".
constexpr std::size_t kFirstSizes = 5;
// Degrees, in either direction from upright.
constexpr double kMaxAngle = 15;

// In the order of IdTab: a segment's index is cast to the enum, and the enum back to an index.
constexpr std::array<const char*, 3> kTabs = {"Photo size", "Beautify", "Print layout"};

// The argb value has its alpha in the top byte. It is also what identifies the chosen chip in
// _show, so two entries must not share a colour.
struct Background {
    const char* name;  // English, translated when shown
    std::uint32_t argb;
};
constexpr Background kBackgrounds[] = {
    {"White", 0xFFFFFFFF}, {"Light blue", 0xFF4A90D9}, {"Light grey", 0xFFE6E6E6}, {"Red", 0xFFD0312D}};

// The field pairs the member that holds the value with the patch member that changes it, so a new
// retouch slider needs only another row in the table.
struct RetouchRow {
    const char* key;
    const char* label;  // English
    AdjustField field;
};
const RetouchRow kRetouch[] = {
    {"id-skinSmooth", "Smooth skin", {&AdjustmentFields::skinSmooth, &AdjustmentPatch::skinSmooth}},
    {"id-blemish", "Remove blemishes", {&AdjustmentFields::blemish, &AdjustmentPatch::blemish}},
    {"id-shine", "Remove shine", {&AdjustmentFields::shine, &AdjustmentPatch::shine}},
    {"id-eyeBrighten", "Brighten eyes", {&AdjustmentFields::eyeBrighten, &AdjustmentPatch::eyeBrighten}},
};

// Translates on every call, so calling it again after a language change gives the new labels.
std::vector<SegmentRow::Segment> tabSegments() {
    std::vector<SegmentRow::Segment> segments;
    for (const char* english : kTabs) segments.push_back({l10n::tr(QString::fromUtf8(english))});
    return segments;
}

// One decimal is enough for the slider's steps of 0.5: 2.5 reads "2.5°" and 3 reads "3.0°".
std::optional<QString> degreesReadout(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral("°");
}

// A round swatch of the background colour for its chip.
QIcon swatch(std::uint32_t argb, const QColor& rim) {
    // Drawn at twice the size, 24 × 24 pixels for a swatch of 12, so that it stays sharp on dense
    // screens. With the ratio set, the painter below works in units of 12.
    QPixmap pixmap(kSwatch * 2, kSwatch * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(rim, 1));
    painter.setBrush(QColor::fromRgba(argb));
    // The rim is 1 wide and centred on the path, so the circle is inset by half of that and 11
    // across to fit whole within 12.
    painter.drawEllipse(QRectF(0.5, 0.5, kSwatch - 1, kSwatch - 1));
    return QIcon(pixmap);
}

// One size of the list: its name at the left, its measures at the right; the current size is
// filled with a faint accent inside an accent border.
class SizeRow : public QAbstractButton {
public:
    SizeRow(const IdPhotoSpec& spec, QWidget* parent) : QAbstractButton(parent), spec_(spec) {
        // Built from the untranslated name, so it stays the same in every language.
        setObjectName(QStringLiteral("id-size-") + QString::fromUtf8(spec.name()));
        // A click toggles the check before clicked is emitted, so clicking the current size would
        // clear it. The controller's update emits changed even when nothing differs, and _show
        // then checks the row again.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        clickOnEnter(this);
    }

    const IdPhotoSpec& spec() const { return spec_; }
    // The name in the language of the moment.
    void relabel() {
        // The spec's name is the English key for the translation. A new text changes the width in
        // sizeHint, so the layout has to be told as well as the painting.
        setText(l10n::tr(QString::fromUtf8(spec_.name())));
        setAccessibleName(text() + QLatin1Char(' ') + spec_.sizeLabel());
        updateGeometry();
        update();
    }

    // Three paddings: one at each side and one between the name and the measures. The fonts are
    // the ones paintEvent uses; a change there has to be made here too.
    QSize sizeHint() const override {
        const TextTheme& text = StudioTheme::text(this);
        const int width = QFontMetrics(text.bodyMedium.font).horizontalAdvance(this->text()) +
                          QFontMetrics(text.bodySmall.font).horizontalAdvance(spec_.sizeLabel()) + 3 * kPadding;
        return {width, kHeight};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Checked gives the fill, while checked or focused gives the accent border; focus also makes
    // it 2 wide, so that the two states can be told apart.
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        const TextTheme& text = StudioTheme::text(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = colors.accent;
        fill.setAlphaF(0.12f);
        const bool strong = isChecked() || hasFocus();
        painter.setPen(QPen(strong ? colors.accent : colors.line, hasFocus() ? 2 : 1));
        painter.setBrush(isChecked() ? fill : QColor(Qt::transparent));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        const QRect inner = rect().adjusted(kPadding, 0, -kPadding, 0);
        // The measures are drawn before the name, so the name lies on top should a narrow row make
        // them overlap.
        painter.setFont(text.bodySmall.font);
        painter.setPen(colors.textMuted);
        painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, spec_.sizeLabel());
        painter.setFont(text.bodyMedium.font);
        painter.setPen(colors.text);
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, this->text());
    }

private:
    static constexpr int kHeight = 40;
    static constexpr int kPadding = 12;
    static constexpr qreal kRadius = 4;

    IdPhotoSpec spec_;
};

// Returns the page and, through the last parameter, the layout to fill. The margins are cleared so
// that only the surrounding column sets the distance to the edge.
QWidget* column(QWidget* parent, int spacing, QVBoxLayout** layout) {
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

ThemedLabel* title(const char* english, QWidget* parent) {
    auto* label = new ThemedLabel(&TextTheme::titleSmall, parent);
    followLanguage(label, english, [label](const QString& text) { label->setText(text); });
    return label;
}

}  // namespace

// The two retouch callbacks read photo_ and edit_ when they are called, so setPhoto can change the
// photo without rebuilding the sliders.
IdPhotoPanel::IdPhotoPanel(AppController& app, IdPhotoController& controller, PhotoPtr photo, QWidget* parent)
    : QWidget(parent),
      app_(app),
      controller_(controller),
      retouch_([this] { return photo_ ? photo_->adjustments() : Adjustments(); },
               [this](Adjustments changed) {
                   // edit_ is empty while there is no photo, and calling an empty function would
                   // throw.
                   if (edit_) edit_(std::move(changed));
               }) {
    setObjectName("id-photo-panel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);

    tabs_ = new SegmentRow(QStringLiteral("id-photo-tab"), SegmentRow::Mark::none,
                           [this](int index) { controller_.update({.tab = IdTab(index)}); }, this);
    // Three long labels in the panel's width: each segment keeps what its label needs and
    // shares only what is left, on a narrower padding than the theme's.
    tabs_->setSegments(tabSegments(), int(controller.tab()));
    // The cast holds only as long as SegmentRow arranges its segments in a QHBoxLayout.
    for (int index = 0; index < int(kTabs.size()); ++index)
        static_cast<QHBoxLayout*>(tabs_->layout())->setStretch(index, 0);
    tabs_->setStyleSheet(QStringLiteral("QToolButton { padding: 0 %1px; }").arg(kTabPadding));
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(kTabSideSpace, 0, kTabSideSpace, 8);
    tabRow->addWidget(tabs_);
    layout->addLayout(tabRow);

    auto* scroll = new QScrollArea(this);
    const auto [body, content] = makePanelColumn(scroll, "id-photo-scroll");
    // The index is the IdTab value, which _show relies on to pick the visible page.
    pages_[0] = _sizeTab();
    pages_[1] = _beautifyTab();
    pages_[2] = _printTab();
    for (QWidget* page : pages_) {
        // The pages were created as children of the panel. Giving a widget a new parent hides it,
        // and the _show at the end of the constructor makes the open page visible again.
        page->setParent(body);
        content->addWidget(page);
    }
    content->addSpacing(kBeforeRotate);
    content->addWidget(title("Rotate", body));
    angle_ = new AdjustSlider({.min = -kMaxAngle,
                               .max = kMaxAngle,
                               .defaultValue = 0,
                               .onChanged = [this](double angle) { controller_.update({.angle = angle}); },
                               .format = degreesReadout,
                               .step = 0.5},
                              body);
    angle_->setObjectName("id-angle");
    followLanguage(angle_, "Fine-tune angle", [this](const QString& text) { angle_->setLabel(text); });
    content->addWidget(angle_);
    content->addStretch(1);
    scroll->setWidget(body);
    // The scroll area takes all spare height, so the footer stays at the bottom and in view
    // however long the page is.
    layout->addWidget(scroll, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(kSideSpace, 8, kSideSpace, kSideSpace);
    footer->setSpacing(8);
    saved_ = new ThemedLabel(&TextTheme::bodySmall, this);
    saved_->color(&StudioColors::success);
    saved_->setObjectName("id-saved");
    // File names are shown as they are; one that contains tags would otherwise be read as rich
    // text.
    saved_->setTextFormat(Qt::PlainText);
    saved_->setWordWrap(true);
    footer->addWidget(saved_);
    save_ = new QPushButton(this);
    save_->setObjectName("id-save");
    StudioTheme::setVariant(save_, "filled");
    save_->setIconSize({kSaveIcon, kSaveIcon});
    connect(save_, &QPushButton::clicked, this, &IdPhotoPanel::_save);
    clickOnEnter(save_);
    footer->addWidget(save_);
    layout->addLayout(footer);

    // Both signals lead to the same full update: the controller's for settings, previews and
    // saves, the library's for changes to photos, such as a retouch made here.
    connect(&controller, &IdPhotoController::changed, this, &IdPhotoPanel::_show);
    connect(&app.library(), &Library::changed, this, &IdPhotoPanel::_show);
    _showIcons();
    // Comes last, because it runs _show, which uses every widget made above.
    setPhoto(std::move(photo));
}

// Creates a row for each size of every category once. _show only hides and shows them, so changing
// the category builds nothing new.
QWidget* IdPhotoPanel::_sizeTab() {
    QVBoxLayout* rows = nullptr;
    QWidget* page = column(this, kRowGap, &rows);
    auto* chips = new QWidget(page);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (IdCategory category : kIdCategories) {
        QToolButton* chip = makeChip(QString(), true, chips);
        chip->setObjectName(QStringLiteral("id-category-%1").arg(int(category)));
        connect(chip, &QToolButton::clicked, this, [this, category] { controller_.update({.category = category}); });
        flow->addWidget(chip);
        // Filled in the order of kIdCategories, by which _show finds the category of a chip.
        categories_.push_back(chip);
    }
    rows->addWidget(chips);
    rows->addSpacing(kRowGap);
    for (const IdPhotoSpec& spec : IdPhotoSpec::all()) {
        auto* row = new SizeRow(spec, page);
        // The spec is captured by copy, so the click doesn't depend on the loop's reference.
        connect(row, &QAbstractButton::clicked, this, [this, spec] { controller_.update({.spec = spec}); });
        rows->addWidget(row);
        sizes_.push_back(row);
    }
    showAll_ = new QPushButton(page);
    showAll_->setObjectName("id-show-all");
    StudioTheme::setVariant(showAll_, "text");
    connect(showAll_, &QAbstractButton::clicked, this,
            [this] { controller_.update({.showAll = !controller_.showAll()}); });
    rows->addWidget(showAll_, 0, Qt::AlignLeft);
    return page;
}

QWidget* IdPhotoPanel::_beautifyTab() {
    QVBoxLayout* rows = nullptr;
    QWidget* page = column(this, 0, &rows);
    rows->addWidget(title("Background", page));
    rows->addSpacing(kRowGap);
    auto* chips = new QWidget(page);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (const Background& background : kBackgrounds) {
        QToolButton* chip = makeChip(QString(), true, chips);
        // Uses the English name, which keeps the object name independent of the language. The
        // visible label is set separately below.
        chip->setObjectName(QStringLiteral("id-background-") + QString::fromLatin1(background.name));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIconSize({kSwatch, kSwatch});
        followLanguage(chip, background.name, [chip](const QString& text) { setChipLabel(chip, text); });
        // Only the colour is captured, by value. The chip's check is then set by _show from the
        // controller's background.
        connect(chip, &QToolButton::clicked, this,
                [this, argb = background.argb] { controller_.update({.background = argb}); });
        flow->addWidget(chip);
        backgrounds_.push_back(chip);
    }
    rows->addWidget(chips);
    rows->addSpacing(kBeforeRotate);
    rows->addWidget(title("Retouch", page));
    // Strengths run from 0, no effect, to 1. They belong to the photo and not to the controller,
    // so they stay with it when another photo is selected.
    for (const RetouchRow& row : kRetouch)
        rows->addWidget(retouch_.add(QString::fromLatin1(row.key), row.label, row.field, {.min = 0, .max = 1}, page));
    return page;
}

QWidget* IdPhotoPanel::_printTab() {
    QVBoxLayout* rows = nullptr;
    QWidget* page = column(this, kRowGap, &rows);
    rows->addWidget(title("4 × 6 in (10 × 15 cm) sheet", page));
    fits_ = new ThemedLabel(&TextTheme::bodySmall, page);
    fits_->setObjectName("id-fits");
    fits_->color(&StudioColors::textMuted);
    fits_->setTextFormat(Qt::PlainText);
    fits_->setWordWrap(true);
    rows->addWidget(fits_);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->setSpacing(4);
    auto* label = new ThemedLabel(&TextTheme::bodyMedium, page);
    followLanguage(label, "Copies", [label](const QString& text) { label->setText(text); });
    copiesRow->addWidget(label, 1);
    auto* fewer = new OutlinedIconButton(Icon::remove, 18, kStepButton, page);
    fewer->setObjectName("id-copies-fewer");
    followLanguage(fewer, "Fewer copies", [fewer](const QString& text) { fewer->setLabel(text); });
    // Asks for one copy less without a check here: update clamps to 1 at the lower end and to the
    // capacity at the upper one.
    connect(fewer, &QAbstractButton::clicked, this,
            [this] { controller_.update({.copies = controller_.copies() - 1}); });
    fewer_ = fewer;
    copies_ = new ThemedLabel(&TextTheme::titleSmall, page);
    copies_->setObjectName("id-copies");
    copies_->setFixedWidth(kCopiesBox);
    copies_->setAlignment(Qt::AlignCenter);
    auto* more = new OutlinedIconButton(Icon::add, 18, kStepButton, page);
    more->setObjectName("id-copies-more");
    followLanguage(more, "More copies", [more](const QString& text) { more->setLabel(text); });
    connect(more, &QAbstractButton::clicked, this,
            [this] { controller_.update({.copies = controller_.copies() + 1}); });
    more_ = more;
    // The casts give the list's elements one common type, which the three different pointers need
    // for the range to be deduced.
    for (QWidget* widget : {static_cast<QWidget*>(fewer), static_cast<QWidget*>(copies_), static_cast<QWidget*>(more)})
        copiesRow->addWidget(widget);
    rows->addLayout(copiesRow);
    return page;
}

// The editor is bound to one photo, so it is replaced along with it; keeping the old one would
// write retouches to the previous photo. Both are set before _show reads them. A null photo leaves
// an empty editor and a disabled save button.
void IdPhotoPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("ID beautify")) : AdjustmentsEditor();
    _show();
}

// Can run as often as needed: refresh ignores a request whose key is unchanged, so the changed
// signal of a finished preview does not start another.
void IdPhotoPanel::_show() {
    controller_.refresh(photo_);
    const IdTab tab = controller_.tab();
    // The segments are set anew each time because this also serves a language change, as do the
    // other texts below.
    tabs_->setSegments(tabSegments(), int(tab));
    for (int index = 0; index < 3; ++index) pages_[index]->setVisible(index == int(tab));

    for (std::size_t index = 0; index < categories_.size(); ++index) {
        setChipLabel(categories_[index], label(kIdCategories[index]));
        categories_[index]->setChecked(kIdCategories[index] == controller_.category());
    }
    // Counts the sizes of the current category, hidden ones included, so that the total can decide
    // on the button. With 7 sizes, those at 0 to 4 show at first and the last two wait for "Show
    // all"; with 5 the button stays hidden.
    std::size_t inCategory = 0;
    for (QAbstractButton* button : sizes_) {
        // sizes_ holds nothing but the rows made in _sizeTab, which is what makes this cast valid.
        auto* row = static_cast<SizeRow*>(button);
        const bool ofCategory = row->spec().category() == controller_.category();
        row->setVisible(ofCategory && (controller_.showAll() || inCategory < kFirstSizes));
        if (ofCategory) ++inCategory;
        // The name identifies a size and is compared by its characters, not by pointer.
        row->setChecked(std::strcmp(row->spec().name(), controller_.spec().name()) == 0);
        row->relabel();
    }
    showAll_->setVisible(inCategory > kFirstSizes);
    showAll_->setText(l10n::tr(controller_.showAll() ? QStringLiteral("Show fewer") : QStringLiteral("Show all")));

    for (std::size_t index = 0; index < backgrounds_.size(); ++index)
        backgrounds_[index]->setChecked(kBackgrounds[index].argb == controller_.background());
    retouch_.show(photo_ ? photo_->adjustments() : Adjustments());

    const IdPhotoSpec& spec = controller_.spec();
    // The number follows the current size: 6 for one of 35 × 45 mm.
    fits_->setText(l10n::tr(QStringLiteral("Fits up to {n} × {name} ({size}), with cut guides."),
                            {{"n", controller_.capacity()},
                             {"name", QString::fromUtf8(spec.name())},
                             {"size", spec.sizeLabel()}}));
    copies_->setText(QString::number(controller_.copies()));
    // Together these keep the count between 1 and the capacity. Where only one copy fits, both
    // buttons are disabled.
    fewer_->setEnabled(controller_.copies() >= 2);
    more_->setEnabled(controller_.copies() < controller_.capacity());
    angle_->setValue(controller_.angle());

    // Each update clears the path, so the line disappears as soon as a setting changes after a
    // save.
    const std::optional<std::filesystem::path>& saved = controller_.savedPath();
    saved_->setVisible(saved.has_value());
    if (saved)
        saved_->setText(
            l10n::tr(QStringLiteral("Saved {name}"), {{"name", QString::fromStdString(saved->filename().string())}}));
    // The print tab alone is not enough: with a single copy the save writes one photo, and the
    // button says so.
    save_->setText(l10n::tr(controller_.sheetMode() ? QStringLiteral("Save print sheet…")
                                                     : QStringLiteral("Save ID photo…")));
    save_->setEnabled(photo_ != nullptr);
}

void IdPhotoPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // _show sets the texts that depend on state; the fixed ones were registered with
    // followLanguage.
    if (event->type() == QEvent::LanguageChange) _show();
    if (event->type() == QEvent::PaletteChange) _showIcons();
}

// The icons have their colours painted into them, so they must be made again for a new palette.
// Neither the photo nor the settings affect them.
void IdPhotoPanel::_showIcons() {
    const StudioColors& colors = StudioTheme::colors(this);
    // The nearest glyph the icon font holds to a save sign.
    save_->setIcon(glyphIcon(Icon::save, kSaveIcon, colors.onAccent));
    for (std::size_t index = 0; index < backgrounds_.size(); ++index)
        backgrounds_[index]->setIcon(swatch(kBackgrounds[index].argb, colors.line));
}

// Runs the save as a coroutine that nobody awaits, so errors have to be caught inside it. What it
// needs is passed as parameters, which live in its frame, and the photo is held by its own pointer
// even if the panel moves on to another.
void IdPhotoPanel::_save() {
    if (!photo_) return;
    [](IdPhotoController& controller, QPointer<IdPhotoPanel> panel, PhotoPtr photo) -> QCoro::Task<> {
        try {
            co_await controller.save(std::move(photo), panel);
        } catch (const std::exception& error) {
            // The panel may have been closed while the photo was rendered. The QPointer is then
            // null and the message is dropped.
            if (panel) showSnackBar(panel, QString::fromUtf8(error.what()));
        }
    }(controller_, this, photo_);
}
