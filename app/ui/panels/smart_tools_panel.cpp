/*
 * Builds the column of automatic colour, sky and background controls and ties them to one photo at
 * a time. A control's change starts from _current(), replaces its own fields with copyWith and
 * goes through _edit to edit_, the editor bound to the present photo. The controls are set back
 * from the photo by refresh, which runs on Library::changed and at the end of setPhoto. Automatic
 * colour goes another way: a coroutine started by _autoColor, with running_ holding off a second
 * run until the first has ended.
 */
#include "app/ui/panels/smart_tools_panel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/analysis_banner.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kUnderBanner = 12;
constexpr int kRowGap = 8;
constexpr int kButtonIcon = 18;
constexpr int kSwatchSize = 32;
constexpr int kSwatchIcon = 16;

// A round swatch of a replacement background, ringed in the accent while chosen. Its panel
// checks it: a press only reports.
class SwatchButton : public QAbstractButton {
public:
    SwatchButton(const BackgroundSwatch& swatch, QWidget* parent) : QAbstractButton(parent), swatch_(swatch) {
        setObjectName(QStringLiteral("background-") + QString::fromLatin1(swatch.name));
        setCheckable(true);
        // Tab reaches the swatch, while a mouse press leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kSwatchSize, kSwatchSize);
        clickOnEnter(this);
        followLanguage(this, swatch.name, [this](const QString& name) {
            setToolTip(name);
            setAccessibleName(name);
        });
    }

protected:
    // QAbstractButton calls this on a click, before it emits clicked, and would flip the check
    // mark here. Left empty, the ring moves only when refresh calls setChecked, so it shows the
    // colour the photo holds.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal border = isChecked() ? 2.5 : 1;
        // A pen is centred on its outline, so the circle is drawn in by half the pen's width.
        // Checked, the 2.5 wide ring on a 32 pixel button runs from 1.25 to 30.75, and its outer
        // edge just meets the widget's.
        const QRectF circle = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setPen(QPen(isChecked() ? colors.accent : colors.line, border));
        // As a colour, 0 is fully transparent and would paint nothing, so the "Original" swatch is
        // filled with the panel's colour and marked with a glyph.
        painter.setBrush(swatch_.value == 0 ? colors.panel : QColor::fromRgba(swatch_.value));
        painter.drawEllipse(circle);
        if (swatch_.value == 0) {
            // Centres the glyph: (32 - 16) / 2 = 8, so it covers pixels 8 to 24 each way.
            const QRect glyph((width() - kSwatchIcon) / 2, (height() - kSwatchIcon) / 2, kSwatchIcon, kSwatchIcon);
            glyphIcon(Icon::block, kSwatchIcon, colors.textMuted).paint(&painter, glyph);
        }
        if (hasFocus()) {
            painter.setPen(QPen(colors.text, 1.5, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // Drawn 5 pixels in, clear of the checked ring, which ends 2.5 pixels from the edge,
            // so that a swatch can show both.
            painter.drawEllipse(QRectF(rect()).adjusted(5, 5, -5, -5));
        }
    }

private:
    // Held by reference, so the swatch must outlive the button. The ones passed in are elements of
    // kBackgroundSwatches, which lasts as long as the program.
    const BackgroundSwatch& swatch_;
};

// An empty `reset` picks the constructor without a reset action. The object name is built from the
// English title, as in "section-Sky", so it is the same in every interface language.
ToolSection* section(const char* english, std::function<void()> reset, QWidget* parent) {
    auto* made = reset ? new ToolSection(l10n::tr(english), true, std::move(reset), parent)
                       : new ToolSection(l10n::tr(english), true, parent);
    made->setObjectName(QStringLiteral("section-") + QString::fromLatin1(english));
    return made;
}

// The label starts empty; its text comes through the followLanguage callback alone.
Hint* hint(const char* english, QWidget* parent) {
    auto* made = new Hint(QString(), parent);
    followLanguage(made, english, [made](const QString& text) { made->setText(text); });
    return made;
}

}  // namespace

// The top byte is the alpha. The four colours are opaque, so none of them can equal the 0 that
// stands for the photo's own background.
const std::array<BackgroundSwatch, 5> kBackgroundSwatches = {{
    {"Original", 0},
    {"White", 0xFFFFFFFF},
    {"Light grey", 0xFFE6E6E6},
    {"Blue", 0xFF4A90D9},
    {"Black", 0xFF101010},
}};

// A style's index is what a chip writes to skyStyle and what refresh compares with, so moving an
// entry changes what an already stored number means. "None" has to stay at 0, the value the Sky
// reset writes and smartActive in studio_panel.cpp takes as no edit.
const std::array<const char*, 5> kSkyStyles = {"None", "Clear blue", "Sunset", "Dusk", "Overcast"};

SmartToolsPanel::SmartToolsPanel(AppController& app, PhotoPtr photo, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      sliders_([this] { return _current(); }, [this](Adjustments changed) { _edit(std::move(changed)); }) {
    const auto [body, column] = makePanelColumn(this, "smart-tools-panel");
    column_ = column;
    // The photo's card goes first, at setPhoto.
    column_->addSpacing(kUnderBanner);

    ToolSection* color = section("Smart color", {}, body);
    autoColor_ = new QPushButton(color);
    autoColor_->setObjectName("auto-color");
    StudioTheme::setVariant(autoColor_, "tonal");
    autoColor_->setCursor(Qt::PointingHandCursor);
    autoColor_->setIconSize({kButtonIcon, kButtonIcon});
    // Maximum keeps the button from growing past its size hint; the stretch after it in the row
    // takes the rest of the width.
    autoColor_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followLanguage(autoColor_, "Auto color", [this](const QString& text) {
        autoColor_->setText(text);
        autoColor_->setAccessibleName(text);
    });
    spinner_ = spinnerIn(autoColor_);
    connect(autoColor_, &QPushButton::clicked, this, &SmartToolsPanel::_autoColor);
    auto* button = new QWidget(color);
    auto* buttonRow = new QHBoxLayout(button);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(autoColor_);
    buttonRow->addStretch(1);
    color->add(button);
    color->add(hint("Fixes exposure and white balance; the result appears in Adjust so you can fine-tune it.", color));
    column_->addWidget(color);

    // Both fields go in one patch, so the reset is a single edit.
    ToolSection* sky = section("Sky", [this] { _edit(_current().copyWith({.skyEnhance = 0.0, .skyStyle = 0})); }, body);
    // The two member pointers must name the same field, once in the stored fields and once in the
    // patch.
    sky->add(sliders_.add("sky-enhance", "Enhance sky", {&AdjustmentFields::skyEnhance, &AdjustmentPatch::skyEnhance},
                          {.min = 0, .max = 1}, sky));
    auto* chips = new QWidget(sky);
    chips->setContentsMargins(0, 4, 0, 0);
    auto* flow = new FlowLayout(kRowGap, chips);
    for (std::size_t style = 0; style < kSkyStyles.size(); ++style) {
        QToolButton* chip = makeChip(QString(), true, chips);
        followLanguage(chip, kSkyStyles[style], [chip](const QString& text) { setChipLabel(chip, text); });
        chip->setObjectName(QStringLiteral("sky-") + QString::fromLatin1(kSkyStyles[style]));
        // `style` is captured by value, since the loop variable has moved on by the time of a
        // click.
        connect(chip, &QToolButton::clicked, this,
                [this, style] { _edit(_current().copyWith({.skyStyle = std::int64_t(style)})); });
        flow->addWidget(chip);
        // Added in the order of kSkyStyles: refresh takes a chip's position here as its style.
        skyChips_.push_back(chip);
    }
    sky->add(chips);
    sky->add(hint("Works on open sky above the subject.", sky));
    column_->addWidget(sky);

    ToolSection* background = section("Background enhancement",
                                      [this] {
                                          // Clears the six sliders and the replacement colour of
                                          // this section and leaves the sky fields alone. A
                                          // control added below needs its field here too, or the
                                          // reset will pass over it.
                                          _edit(_current().copyWith({.bgBlur = 0.0,
                                                                     .bgLight = 0.0,
                                                                     .bgSaturation = 0.0,
                                                                     .bgColor = Argb(0),
                                                                     .bgClean = 0.0,
                                                                     .bgBalance = 0.0,
                                                                     .bgBokeh = 0.0}));
                                      },
                                      body);
    // `min` is -1 for brightness and saturation, which work both ways from 0, and 0 for amounts
    // that can only be added.
    const auto slider = [&](const char* key, const char* label, AdjustField field, double min) {
        background->add(sliders_.add(key, label, field, {.min = min, .max = 1}, background));
    };
    slider("background-blur", "Blur", {&AdjustmentFields::bgBlur, &AdjustmentPatch::bgBlur}, 0);
    slider("background-bokeh", "Lens blur (bokeh)", {&AdjustmentFields::bgBokeh, &AdjustmentPatch::bgBokeh}, 0);
    slider("background-light", "Brightness", {&AdjustmentFields::bgLight, &AdjustmentPatch::bgLight}, -1);
    slider("background-saturation", "Saturation", {&AdjustmentFields::bgSaturation, &AdjustmentPatch::bgSaturation},
           -1);
    slider("background-clean", "Clean backdrop", {&AdjustmentFields::bgClean, &AdjustmentPatch::bgClean}, 0);
    slider("background-balance", "Balance lighting", {&AdjustmentFields::bgBalance, &AdjustmentPatch::bgBalance}, 0);
    auto* caption = new ThemedLabel(&TextTheme::labelSmall, background);
    caption->setContentsMargins(0, 8, 0, 4);
    followLanguage(caption, "Replace background", [caption](const QString& text) { caption->setText(text); });
    background->add(caption);
    auto* swatches = new QWidget(background);
    auto* swatchRow = new QHBoxLayout(swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(kRowGap);
    for (const BackgroundSwatch& swatch : kBackgroundSwatches) {
        auto* button = new SwatchButton(swatch, swatches);
        // `swatch` is a reference into kBackgroundSwatches, so the captured reference stays valid
        // after the loop. Looping over copies would leave it dangling.
        connect(button, &QAbstractButton::clicked, this,
                [this, &swatch] { _edit(_current().copyWith({.bgColor = swatch.value})); });
        swatchRow->addWidget(button);
        swatches_.emplace_back(button, swatch.value);
    }
    swatchRow->addStretch(1);
    background->add(swatches);
    column_->addWidget(background);
    column_->addStretch(1);
    setWidget(body);

    _showRunning();
    connect(&app.library(), &Library::changed, this, &SmartToolsPanel::refresh);
    // Comes last because it needs the finished panel: _showBanner uses column_ and widget(), which
    // is null before setWidget, and refresh walks the sliders, chips and swatches.
    setPhoto(std::move(photo));
}

void SmartToolsPanel::setPhoto(PhotoPtr photo) {
    // Compared before the move below, which empties `photo`.
    const bool otherPhoto = photo != photo_;
    photo_ = std::move(photo);
    // Without a photo the editor is empty, and _edit then drops whatever the controls send.
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("Background")) : AdjustmentsEditor();
    // Setting the same photo again keeps its card and only refreshes the controls.
    if (otherPhoto || !banner_) _showBanner();
    refresh();
}

void SmartToolsPanel::_showBanner() {
    // Deleting a widget also takes it out of its layout, and deleting null does nothing, so the
    // first call needs no check.
    delete banner_;
    banner_ = photo_ ? new AnalysisBanner(app_, photo_, {}, widget()) : nullptr;
    // Index 0 is above the spacing added in the constructor, so the gap stays between the card and
    // the first section.
    if (banner_) column_->insertWidget(0, banner_);
}

void SmartToolsPanel::refresh() {
    // Kept in a local because `fields` refers into it; calling fields() on the temporary would
    // leave the reference without its object.
    const Adjustments adjustments = _current();
    const AdjustmentFields& fields = adjustments.fields();
    sliders_.show(adjustments);
    // setChecked emits toggled but not clicked, so showing the state does not come back as an
    // edit.
    for (std::size_t style = 0; style < skyChips_.size(); ++style)
        skyChips_[style]->setChecked(fields.skyStyle == std::int64_t(style));
    // Compares exact values: a background colour that is not among the swatches leaves all of them
    // without a ring.
    for (const auto& [button, value] : swatches_) button->setChecked(fields.bgColor == value);
}

// With no photo the controls show the values of a default Adjustments.
Adjustments SmartToolsPanel::_current() const { return photo_ ? photo_->adjustments() : Adjustments(); }

void SmartToolsPanel::_edit(Adjustments adjustments) {
    if (edit_) edit_(std::move(adjustments));
}

void SmartToolsPanel::_autoColor() {
    // running_ belongs to the panel, not to the photo: after a switch to another photo, a new run
    // still has to wait for the old one.
    if (!photo_ || running_) return;
    running_ = true;
    _showRunning();
    // The answer goes to the photo the run started on, whichever is selected by then.
    [](AppController& app, PhotoPtr photo, QPointer<SmartToolsPanel> panel) -> QCoro::Task<> {
        // The app, photo and panel are parameters and not captures. A coroutine keeps its
        // parameters in its own frame, while captures would die with the temporary lambda at the
        // end of this statement, before the run resumes.
        try {
            auto correcting = app.autoColor(std::move(photo));
            co_await correcting;
        } catch (const std::exception& error) {
            // A failure is logged and goes no further, so the steps below still give the button
            // back.
            qWarning("[studio] auto color: %s", error.what());
        }
        // The panel may have been destroyed during the wait; the QPointer is then null and there
        // is no button to restore.
        if (!panel) co_return;
        panel->running_ = false;
        panel->_showRunning();
    }(app_, photo_, this);
}

void SmartToolsPanel::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The button's icon takes the colour of a new theme.
    if (event->type() == QEvent::PaletteChange) _showRunning();
}

// Sets the spinner, the enabled state and the icon from running_ alone, so it can be called at any
// time, as the constructor and a palette change do. During a run a blank icon of the same nominal
// size takes the glyph's place.
void SmartToolsPanel::_showRunning() {
    spinner_->setVisible(running_);
    autoColor_->setEnabled(!running_);
    autoColor_->setIcon(running_ ? blankIcon(kButtonIcon)
                                 : glyphIcon(Icon::autoAwesome, kButtonIcon, StudioTheme::colors(this).text));
}
