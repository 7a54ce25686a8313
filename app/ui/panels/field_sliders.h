#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/adjustments.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/editor_for.h"

// One number of the edit: where it is read and how a copy sets it.
struct AdjustField {
    double AdjustmentFields::* value;
    std::optional<double> AdjustmentPatch::* patch;

    double of(const Adjustments& adjustments) const { return adjustments.fields().*value; }
    Adjustments with(const Adjustments& adjustments, double to) const {
        AdjustmentPatch change;
        change.*patch = to;
        return adjustments.copyWith(change);
    }
};

// The sliders of a panel that each write one field: a move writes a copy of the edit as it is
// at that moment (`current`) with that field changed, so an edit that landed meanwhile (an
// auto frame) stays.
class FieldSliders {
public:
    FieldSliders(std::function<Adjustments()> current, AdjustmentsEditor write);
    // Its sliders call back into it.
    FieldSliders(const FieldSliders&) = delete;
    FieldSliders& operator=(const FieldSliders&) = delete;

    // The slider is named `key` and labelled with the translation of `label`, in the language
    // of the moment; its options' label and onChanged are the group's.
    AdjustSlider* add(const QString& key, const char* label, AdjustField field, AdjustSlider::Options options,
                      QWidget* parent);
    // Shows each field of `adjustments`; writes nothing.
    void show(const Adjustments& adjustments) const;

private:
    std::function<Adjustments()> current_;
    AdjustmentsEditor write_;
    std::vector<std::pair<AdjustSlider*, AdjustField>> sliders_;
};
