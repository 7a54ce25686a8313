/*
 * Makes sliders that each write one field of the edit, and sets them all from a given edit on
 * request. Each slider's callback holds `this`, so the group must outlive any slider move; `show`
 * reaches the sliders by plain pointer, so they must still exist when it runs.
 */
#include "app/ui/panels/field_sliders.h"

#include "app/l10n/tr.h"
#include "app/ui/panels/live_text.h"

FieldSliders::FieldSliders(std::function<Adjustments()> current, AdjustmentsEditor write)
    : current_(std::move(current)), write_(std::move(write)) {}

AdjustSlider* FieldSliders::add(const QString& key, const char* label, AdjustField field,
                                AdjustSlider::Options options, QWidget* parent) {
    options.label = l10n::tr(QString::fromUtf8(label));
    options.onChanged = [this, field](double value) { write_(field.with(current_(), value)); };
    auto* slider = new AdjustSlider(std::move(options), parent);
    slider->setObjectName(key);
    followLanguage(slider, label, [slider](const QString& text) { slider->setLabel(text); });
    sliders_.emplace_back(slider, field);
    return slider;
}

void FieldSliders::show(const Adjustments& adjustments) const {
    for (const auto& [slider, field] : sliders_) slider->setValue(field.of(adjustments));
}
