#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "app/models/adjustments.h"
#include "app/ui/panels/editor_for.h"

class OutlinedIconButton;
class QToolButton;

// The aspect ratio chips and the rotate and flip buttons of the Crop panel. Each change is a
// copy of the adjustments last shown with one field changed, handed to `onChanged`; the
// holder shows the stored result with `setAdjustments`, which writes nothing.
class CropPanel : public QWidget {
    Q_OBJECT

public:
    explicit CropPanel(AdjustmentsEditor onChanged, QWidget* parent = nullptr);

    void setAdjustments(const Adjustments& adjustments);

private:
    void _change(const AdjustmentPatch& patch);

    Adjustments adjustments_;
    AdjustmentsEditor onChanged_;
    std::vector<std::pair<QToolButton*, CropRatio>> ratios_;
    OutlinedIconButton* flipH_;
    OutlinedIconButton* flipV_;
};
