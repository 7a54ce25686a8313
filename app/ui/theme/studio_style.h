#pragma once

#include <QProxyStyle>

#include "app/ui/theme/theme.h"

// What the theme's style sheet cannot say, over Fusion: the 400 ms tool-tip delay, the icon
// size, the slider (1.5-pixel track, round thumb, no press overlay, a click on the track jumps), the switch (a QCheckBox
// of variant "switch"), and the label fonts of buttons and chips (a style sheet has no
// letter spacing). A widget whose own code set its font keeps it.
class StudioStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit StudioStyle(const Theme& theme);

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

private:
    void drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawSwitch(const QStyleOption* option, QPainter* painter) const;

    StudioColors colors_;
    ThemeMetrics metrics_;
    ComponentText components_;
    TextStyle chipLabel_;
};
