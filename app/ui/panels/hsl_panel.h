#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>

#include "app/models/adjustments.h"
#include "app/models/hsl_band.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/editor_for.h"

class PanelSection;
class QPushButton;
class ThemedLabel;

// A band's colour swatch: a circle that rings the selected band and carries a dot while the
// band holds a shift.
class BandSwatch : public QAbstractButton {
    Q_OBJECT
public:
    BandSwatch(HslBand band, QWidget* parent = nullptr);

    HslBand band() const { return band_; }
    void setSelected(bool selected);
    void setShifted(bool shifted);
    bool isSelected() const { return selected_; }
    bool isShifted() const { return shifted_; }
    void retranslate();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HslBand band_;
    bool selected_ = false;
    bool shifted_ = false;
};

// The per-colour shifts of one photo: the band is picked by its swatch and its hue,
// saturation and luminance shifts set on three sliders. The band chosen is the panel's own;
// it starts at Orange and stays when the adjustments shown change, also to another photo's.
class HslPanel : public QWidget {
    Q_OBJECT
public:
    HslPanel(const Adjustments& adjustments, AdjustmentsEditor onChanged, QWidget* parent = nullptr);

    // Shows the adjustments; never writes them.
    void setAdjustments(const Adjustments& adjustments);
    HslBand band() const { return band_; }
    void selectBand(HslBand band);

    // The colour that stands for a band.
    static QColor swatchColor(HslBand band);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _show();
    void _retranslate();
    void _change(const HslAdjust::Patch& patch);
    AdjustSlider* _addShift(const char* key, AdjustSlider::Options options);

    Adjustments adjustments_;
    AdjustmentsEditor onChanged_;
    HslBand band_ = HslBand::orange;
    PanelSection* section_;
    QPushButton* resetAll_;
    std::array<BandSwatch*, 8> swatches_{};
    ThemedLabel* bandName_;
    AdjustSlider* hue_;
    AdjustSlider* saturation_;
    AdjustSlider* luminance_;
};
