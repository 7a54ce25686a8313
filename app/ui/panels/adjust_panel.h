#pragma once

#include <QWidget>

#include "app/models/adjustments.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class QPushButton;

// The light, white balance and colour sliders of the Adjust panel. Each change is a copy of
// the adjustments last shown with one field changed, handed to `onChanged`; the holder shows
// the stored result with `setAdjustments`, which writes nothing.
class AdjustPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdjustPanel(AdjustmentsEditor onChanged, QWidget* parent = nullptr);

    void setAdjustments(const Adjustments& adjustments);

    // "Reset" of the Light section: every edit but the geometry and the HSL bands undone.
    static Adjustments lightReset(const Adjustments& adjustments);

private:
    Adjustments adjustments_;
    AdjustmentsEditor onChanged_;
    FieldSliders sliders_;
};
