/*
 * Builds the clothing sliders over two functions: _current reads the photo's adjustments and _edit
 * passes a changed copy to the photo's editor. A change in the library leads to refresh, which
 * sets the sliders from the photo again, so the photo holds the values and the panel keeps no
 * copy.
 */
#include "app/ui/panels/clothing_panel.h"

#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/studio/tool_section.h"

ClothingPanel::ClothingPanel(AppController& app, PhotoPtr photo, QWidget* parent)
    : QScrollArea(parent),
      app_(app),
      sliders_([this] { return _current(); }, [this](Adjustments changed) { _edit(std::move(changed)); }) {
    const auto [body, column] = makePanelColumn(this, "clothing-panel");
    auto* section = new ToolSection(
        l10n::tr("Clothing wrinkle removal"), true,
        [this] { _edit(_current().copyWith({.clothSmooth = 0.0, .clothWrinkle = 0.0, .clothBlemish = 0.0})); },
        body);
    section->setObjectName("section-clothing");
    const auto slider = [&](const char* key, const char* label, AdjustField field) {
        section->add(sliders_.add(key, label, field, {.min = 0, .max = 1}, section));
    };
    slider("cloth-wrinkle", "Remove clothing wrinkles", {&AdjustmentFields::clothWrinkle, &AdjustmentPatch::clothWrinkle});
    slider("cloth-smooth", "Clothing smoothing", {&AdjustmentFields::clothSmooth, &AdjustmentPatch::clothSmooth});
    slider("cloth-blemish", "Remove spots & lint", {&AdjustmentFields::clothBlemish, &AdjustmentPatch::clothBlemish});
    column->addWidget(section);
    column->addStretch(1);
    setWidget(body);

    connect(&app.library(), &Library::changed, this, &ClothingPanel::refresh);
    // Comes last because it refreshes the sliders, which must have been added by then.
    setPhoto(std::move(photo));
}

void ClothingPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    // The editor belongs to one photo, so a new photo needs a new one. Without a photo it is
    // empty, and _edit drops the change.
    edit_ = photo_ ? editorFor(app_, photo_, QStringLiteral("Clothing")) : AdjustmentsEditor();
    refresh();
}

void ClothingPanel::refresh() { sliders_.show(_current()); }

Adjustments ClothingPanel::_current() const { return photo_ ? photo_->adjustments() : Adjustments(); }

void ClothingPanel::_edit(Adjustments adjustments) {
    if (edit_) edit_(std::move(adjustments));
}
