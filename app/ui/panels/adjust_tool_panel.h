#pragma once

#include <QScrollArea>
#include <array>
#include <utility>
#include <vector>

#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AdjustPanel;
class AppController;
class CurveEditor;
class HslPanel;
class QToolButton;

// A white balance preset: the temperature and tint it sets.
struct WhiteBalancePreset {
    const char* label;  // English, translated when shown
    double temperature;
    double tint;
};
extern const std::array<WhiteBalancePreset, 7> kWhiteBalancePresets;

// The body of the "Adjust" panel: white balance presets, the light, white balance and colour
// sliders, the HSL editor, the tone curve and the effects of the selected photo. Every edit
// goes to the photo as the history step "Adjust". It follows the library in place, and a new
// selection comes by `setPhoto`.
class AdjustToolPanel : public QScrollArea {
    Q_OBJECT

public:
    AdjustToolPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    // Shows the photo's edit again.
    void refresh();

private:
    // The photo's edit as it is now.
    Adjustments _current() const;
    void _edit(Adjustments adjustments);

    AppController& app_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    AdjustPanel* adjust_;
    HslPanel* hsl_;
    CurveEditor* curve_;
    std::vector<std::pair<QToolButton*, const WhiteBalancePreset*>> presets_;
    FieldSliders effects_;
};
