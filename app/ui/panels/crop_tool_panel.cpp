/*
 * Lays out the crop section, the auto frame chips and the sliders in one scrolling column and ties
 * them to the selected photo. The crop section and the sliders write through _edit, and refresh
 * shows both the adjustments that _current reads. setPhoto replaces photo_ and edit_ together, so
 * edits go to the photo on show. Auto framing takes another path: a coroutine asks the controller
 * for it, and the result comes back through the library's changed signal, which runs refresh.
 */
#include "app/ui/panels/crop_tool_panel.h"

#include <QPointer>
#include <QVBoxLayout>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/crop_panel.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/snack_bar.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kChipGap = 8;
constexpr int kGroupSpace = 12;
constexpr int kUnderTitle = 4;
constexpr int kUnderChips = 6;
constexpr int kExplanationSize = 11;
constexpr int kChipIcon = 16;
// The chip's border and its padding before the icon.
constexpr int kIconLeft = 9;

// A group's title, with the room under it.
ThemedLabel* title(const char* english, QWidget* parent) {
    auto* label = new ThemedLabel(&TextTheme::titleSmall, parent);
    followLanguage(label, english, [label](const QString& text) { label->setText(text); });
    label->setContentsMargins(0, 0, 0, kUnderTitle);
    return label;
}

// Gives one decimal and the degree sign, so 12.34 reads as 12.3°.
std::optional<QString> degreesReadout(double value) {
    return QString::number(value, 'f', 1) + QStringLiteral("°");
}

}  // namespace

AutoFrameChip::AutoFrameChip(FrameStyle style, QWidget* parent) : QToolButton(parent), style_(style) {
    spinner_ = new Spinner(kChipIcon, 2, this);
    spinner_->hide();
    _showIcon();
}

// Counts framings instead of keeping a flag, because a chip can be clicked again while one runs.
// After two clicks the count is 2, the first to finish leaves 1 and the spinner stays, and the
// second brings 0 and the icon back. Each +1 therefore needs its own -1.
void AutoFrameChip::addRunning(int change) {
    running_ += change;
    spinner_->setVisible(running_ > 0);
    _showIcon();
}

void AutoFrameChip::_showIcon() {
    // The icon keeps its room while the spinner stands over it.
    setIcon(running_ > 0 ? QIcon() : glyphIcon(Icon::accountCircle, kChipIcon, StudioTheme::colors(this).text));
}

void AutoFrameChip::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) _showIcon();
}

void AutoFrameChip::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    // Centres the spinner on the chip's height, over the room kept for the icon: a chip 32 high
    // puts it at (32 - 16) / 2 = 8.
    spinner_->move(kIconLeft, (height() - kChipIcon) / 2);
}

// photo_ stays null until setPhoto at the end, so a read through _current before that gives
// default adjustments.
CropToolPanel::CropToolPanel(AppController& app, PhotoPtr photo, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      sliders_([this] { return _current(); }, [this](Adjustments changed) { _edit(std::move(changed)); }) {
    const auto [body, column] = makePanelColumn(this, "crop-tool-panel");

    // The section writes what it was given to show: the photo's edit of the last change.
    crop_ = new CropPanel([this](Adjustments changed) { _edit(std::move(changed)); }, body);
    column->addWidget(crop_);

    column->addSpacing(kGroupSpace);
    column->addWidget(title("Auto frame", body));
    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (FrameStyle style : kFrameStyles) {
        auto* chip = new AutoFrameChip(style, chips);
        styleActionChip(chip, QString());
        followLanguage(chip, [chip, style] { setChipLabel(chip, label(style)); });
        chip->setObjectName(QStringLiteral("auto-frame-") + QString::fromUtf8(name(style).data(), qsizetype(name(style).size())));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIconSize({kChipIcon, kChipIcon});
        // The chip itself is passed on, as it carries both the style to frame with and the spinner
        // to show.
        connect(chip, &QToolButton::clicked, this, [this, chip] { _autoFrame(chip); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addSpacing(kUnderChips);
    auto* explanation = new ThemedLabel(&TextTheme::bodySmall, body);
    explanation->pixelSize(kExplanationSize);
    explanation->setWordWrap(true);
    followLanguage(explanation,
                   "Crops around the face: head size and position for ID photos, head and shoulders for yearbooks.",
                   [explanation](const QString& text) { explanation->setText(text); });
    column->addWidget(explanation);

    column->addSpacing(kGroupSpace);
    column->addWidget(title("Straighten", body));
    // The two member pointers name the field to read and the patch field to write. They must
    // belong together, or the slider would show one value and change another.
    column->addWidget(sliders_.add("crop-angle", "Fine-tune angle", {&AdjustmentFields::angle, &AdjustmentPatch::angle},
                                   {.min = -45, .max = 45, .format = degreesReadout}, body));
    column->addSpacing(kGroupSpace);
    column->addWidget(title("Perspective", body));
    column->addWidget(sliders_.add("crop-perspective-vertical", "Vertical",
                                   {&AdjustmentFields::perspectiveV, &AdjustmentPatch::perspectiveV},
                                   {.min = -1, .max = 1}, body));
    column->addWidget(sliders_.add("crop-perspective-horizontal", "Horizontal",
                                   {&AdjustmentFields::perspectiveH, &AdjustmentPatch::perspectiveH},
                                   {.min = -1, .max = 1}, body));
    column->addWidget(sliders_.add("crop-lens-distortion", "Lens distortion",
                                   {&AdjustmentFields::lensDistortion, &AdjustmentPatch::lensDistortion},
                                   {.min = -1, .max = 1}, body));
    auto* hint = new Hint(QString(), body);
    followLanguage(hint, "Vertical straightens buildings that lean inward; horizontal fixes shots taken at an angle.",
                   [hint](const QString& text) { hint->setText(text); });
    column->addWidget(hint);
    column->addStretch(1);
    // The scroll area owns the body from here on.
    setWidget(body);

    connect(&app.library(), &Library::changed, this, &CropToolPanel::refresh);
    // Runs last because it calls refresh, which needs crop_ and the sliders to exist.
    setPhoto(std::move(photo));
}

// photo_ is set first, since the editor is made for it. Without a photo the editor is empty, so
// _edit drops changes while the controls show default adjustments.
void CropToolPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("Crop")) : AdjustmentsEditor();
    refresh();
}

void CropToolPanel::refresh() {
    const Adjustments adjustments = _current();
    crop_->setAdjustments(adjustments);
    sliders_.show(adjustments);
}

Adjustments CropToolPanel::_current() const { return photo_ ? photo_->adjustments() : Adjustments(); }

// Shows nothing itself: the controls take the new values when refresh next runs.
void CropToolPanel::_edit(Adjustments adjustments) {
    if (edit_) edit_(std::move(adjustments));
}

void CropToolPanel::_autoFrame(AutoFrameChip* chip) {
    if (!photo_) return;
    // The lambda captures nothing and takes all it needs as parameters. Parameters live in the
    // coroutine's frame, whereas captures would go with the temporary lambda at the end of this
    // statement, while the framing may still be running. The QPointers turn null if the chip or
    // panel is deleted meanwhile. app is held by reference and has to outlive the task.
    [](AppController& app, PhotoPtr photo, QPointer<AutoFrameChip> chip, QPointer<CropToolPanel> panel) -> QCoro::Task<> {
        // No null check is needed yet, as this part still runs inside the chip's click.
        chip->addRunning(1);
        bool framed = false;
        try {
            auto framing = app.autoFrame(std::move(photo), chip->style());
            framed = co_await framing;
        } catch (const std::exception& error) {
            // The exception stops here, so framed stays false and the spinner count below is still
            // taken back.
            qWarning("[studio] auto frame: %s", error.what());
        }
        // Stands after the try block so that it runs on success and on failure alike. The chip may
        // have been deleted during the wait.
        if (chip) chip->addRunning(-1);
        // The photo's new crop shows through the library; only a failure is told.
        if (!framed && panel) showSnackBar(panel, l10n::tr("Auto frame: no face found in this photo"));
    }(app_, photo_, chip, this);
}
