#pragma once

#include <QColor>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class OutlinedIconButton;
class ThemedLabel;

// The control that sets one number of an edit: a label row with the value's read-out, and a
// continuous slider over a real range. It keeps no value of its own: the panel passes the
// stored value in `setValue` (which calls nothing back) and gets every move of the operator
// through `onChanged`. Given colours, the track is a ramp of them between minus and plus
// buttons for fine steps.
class AdjustSlider : public QWidget {
    Q_OBJECT

public:
    // The read-out of a value; no text: the default read-out.
    using Format = std::function<std::optional<QString>(double)>;

    struct Options {
        QString label{};  // translated by the caller
        double min = 0;
        double max = 1;
        // Restored by a double-click on the label row; marked on a colour track.
        double defaultValue = 0;
        std::function<void(double)> onChanged{};
        Format format{};
        // Empty: the plain form.
        std::vector<QColor> colors{};
        // One press of minus or plus; absent: (max - min) / 200.
        std::optional<double> step{};
    };

    explicit AdjustSlider(Options options, QWidget* parent = nullptr);

    // Shows a stored value. One outside the range moves the thumb to the nearest end while
    // the read-out shows the value itself.
    void setValue(double value);
    double value() const { return value_; }
    // The label in a new language; the step buttons keep the keys they were made with.
    void setLabel(const QString& label);
    // A new ramp for the colour-track form, whose slider stands for something that changes
    // colour (a band of hues); the plain form has no colours to change.
    void setColors(std::vector<QColor> colors);
    QString readout() const;
    QSlider* slider() const { return slider_; }
    // Null on the plain form.
    OutlinedIconButton* minusButton() const { return minus_; }
    OutlinedIconButton* plusButton() const { return plus_; }

    // Grey to `color`: a slider that adds an amount of something.
    static std::vector<QColor> amount(const QColor& color);
    // Nine colours from hue centre - spread to centre + spread (degrees, wrapping round 0).
    static std::vector<QColor> hues(double centre, double spread, double saturation = 0.75, double value = 0.9);
    // The value times 100, rounded half away from zero, without a unit.
    static QString percentReadout(double value);

private:
    int _positionOf(double value) const;
    double _valueAt(int position) const;
    void _change(double value);

    Options options_;
    double step_;
    double value_;
    ThemedLabel* label_;
    ThemedLabel* readout_;
    QSlider* slider_;
    OutlinedIconButton* minus_ = nullptr;
    OutlinedIconButton* plus_ = nullptr;
};

// The slider of the colour-track form: a rounded gradient track through its colours, a tick
// at the default value when it lies inside the range, and a white bar for the thumb.
class ColorTrackSlider : public QSlider {
    Q_OBJECT

public:
    // `defaultPosition`: the slider position the tick marks; none, no tick.
    ColorTrackSlider(std::vector<QColor> colors, std::optional<int> defaultPosition, QWidget* parent = nullptr);

    const std::vector<QColor>& colors() const { return colors_; }
    void setColors(std::vector<QColor> colors);
    const std::optional<int>& defaultPosition() const { return defaultPosition_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The x of the thumb's centre at `position`.
    qreal _centreAt(int position) const;

    std::vector<QColor> colors_;
    std::optional<int> defaultPosition_;
};
