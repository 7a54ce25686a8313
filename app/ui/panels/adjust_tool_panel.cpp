/*
 * Assembles the sections that edit one photo and keeps them in step with it. Whatever a section
 * changes goes through `_edit` to the editor made for the current photo, and the panel keeps no
 * adjustments of its own. When the library reports a change, `refresh` reads the photo again and
 * hands the same values to all the sections, so an edit made in one is the starting point for the
 * others.
 */
#include "app/ui/panels/adjust_tool_panel.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "app/services/app_controller.h"
#include "app/ui/panels/adjust_panel.h"
#include "app/ui/panels/chip.h"
#include "app/ui/panels/curve_editor.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/hsl_panel.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/panels/panel_section.h"

namespace {

constexpr int kChipGap = 8;
constexpr int kBeforeHsl = 16;

}  // namespace

// A preset counts as chosen when both numbers match exactly, so two entries with the same pair
// would light up together.
const std::array<WhiteBalancePreset, 7> kWhiteBalancePresets = {{
    {"As shot", 0.0, 0.0},
    {"Daylight", 0.05, 0.0},
    {"Cloudy", 0.2, 0.03},
    {"Shade", 0.35, 0.05},
    {"Tungsten", -0.55, 0.05},
    {"Fluorescent", -0.3, 0.25},
    {"Flash", 0.12, 0.02},
}};

AdjustToolPanel::AdjustToolPanel(AppController& app, PhotoPtr photo, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      effects_([this] { return _current(); }, [this](Adjustments changed) { _edit(std::move(changed)); }) {
    const auto [body, column] = makePanelColumn(this, "adjust-tool-panel");

    PanelSection* balance = translatedSection("White balance preset", nullptr, body);
    auto* chips = new QWidget(balance);
    auto* flow = new FlowLayout(kChipGap, chips);
    for (const WhiteBalancePreset& preset : kWhiteBalancePresets) {
        QToolButton* chip = makeChip(QString(), true, chips);
        followLanguage(chip, preset.label, [chip](const QString& text) { setChipLabel(chip, text); });
        chip->setObjectName(QStringLiteral("white-balance-") + QString::fromLatin1(preset.label));
        // `preset` refers to an element of the global array, not to a copy made by the loop, so
        // this capture and the pointer kept in `presets_` stay valid for as long as the panel
        // lives.
        connect(chip, &QToolButton::clicked, this, [this, &preset] {
            // Starts from the photo's present edit, so a preset replaces temperature and tint and
            // leaves the rest as it is.
            _edit(_current().copyWith({.temperature = preset.temperature, .tint = preset.tint}));
        });
        flow->addWidget(chip);
        presets_.emplace_back(chip, &preset);
    }
    balance->add(chips);
    column->addWidget(balance);

    // The sections write what they are given to show: the photo's edit of the last change.
    adjust_ = new AdjustPanel([this](Adjustments changed) { _edit(std::move(changed)); }, body);
    column->addWidget(adjust_);
    column->addSpacing(kBeforeHsl);

    // The empty adjustments are a placeholder until `setPhoto` at the end of the constructor fills
    // in the real ones.
    hsl_ = new HslPanel(Adjustments(), [this](Adjustments changed) { _edit(std::move(changed)); }, body);
    column->addWidget(hsl_);

    PanelSection* curve = translatedSection("Tone curve", nullptr, body);
    curve_ = new CurveEditor(Adjustments(), [this](Adjustments changed) { _edit(std::move(changed)); }, curve);
    curve->add(curve_);
    column->addWidget(curve);

    PanelSection* effects = translatedSection("Effects", nullptr, body);
    effects->add(effects_.add("adjust-vignette", "Vignette", {&AdjustmentFields::vignette, &AdjustmentPatch::vignette},
                              {.min = -1, .max = 1}, effects));
    effects->add(effects_.add("adjust-grain", "Grain", {&AdjustmentFields::grain, &AdjustmentPatch::grain},
                              {.min = 0, .max = 1}, effects));
    column->addWidget(effects);
    column->addStretch(1);
    setWidget(body);

    connect(&app.library(), &Library::changed, this, &AdjustToolPanel::refresh);
    // Comes last because it runs `refresh`, which uses the section pointers and the chips set up
    // above.
    setPhoto(std::move(photo));
}

// The editor is tied to one photo and has to be replaced along with it, or edits would go to the
// previous one. Without a photo it is empty and the sections show default values.
void AdjustToolPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("Adjust")) : AdjustmentsEditor();
    refresh();
}

void AdjustToolPanel::refresh() {
    // The local copy keeps the fields alive while `fields` refers to them.
    const Adjustments adjustments = _current();
    const AdjustmentFields& fields = adjustments.fields();
    // The comparison is exact: 0.2 and 0.03 check "Cloudy", and moving the tint to 0.04 unchecks
    // it. Several presets can never be right for values that match none, so all chips may be off.
    for (const auto& [chip, preset] : presets_)
        chip->setChecked(fields.temperature == preset->temperature && fields.tint == preset->tint);
    adjust_->setAdjustments(adjustments);
    hsl_->setAdjustments(adjustments);
    curve_->setAdjustments(adjustments);
    effects_.show(adjustments);
}

Adjustments AdjustToolPanel::_current() const { return photo_ ? photo_->adjustments() : Adjustments(); }

// With no photo selected the change is dropped.
void AdjustToolPanel::_edit(Adjustments adjustments) {
    if (edit_) edit_(std::move(adjustments));
}
