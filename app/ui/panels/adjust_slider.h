#pragma once

#include <QColor>
#include <QSlider>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class ThemedLabel;
class ColorTrack;

// The control with which a panel sets one number of an edit, in its colour-track form: a label
// row with the read-out (a double-click on it restores the default), then minus, a slider whose
// track is a colour ramp, and plus. The panel passes the stored value in and receives every
// change through `onChanged`; a value set from outside never calls it.
class AdjustSlider : public QWidget {
    Q_OBJECT
public:
    using Format = std::function<std::optional<QString>(double)>;

    AdjustSlider(QString label, double min, double max, double defaultValue, std::vector<QColor> colors,
                 std::function<void(double)> onChanged, QWidget* parent = nullptr);

    // The read-out; absent, or giving no text: the value times 100, rounded.
    void setFormat(Format format);
    // One press of minus or plus; (max - min) / 200 until set.
    void setStep(double step);
    void setColors(std::vector<QColor> colors);
    void setLabel(const QString& label);
    // Shows a stored value: a value outside the range puts the thumb at the nearer end while
    // the read-out shows the value itself.
    void setValue(double value);
    double value() const { return value_; }
    QString readout() const;

    // Grey 0xFF8A8A8A to `color`: a slider that adds an amount of something.
    static std::vector<QColor> amount(const QColor& color);
    // Nine colours from hue centre - spread to centre + spread (degrees, wrapping round 0).
    static std::vector<QColor> hues(double centre, double spread, double saturation = 0.75, double value = 0.9);

private:
    void _showValue();
    void _changeTo(double value);

    QString label_;
    double min_, max_, defaultValue_;
    double step_;
    double value_;
    std::function<void(double)> onChanged_;
    Format format_;
    ThemedLabel* name_;
    ThemedLabel* readout_;
    ColorTrack* track_;
    QAbstractButton* minus_;
    QAbstractButton* plus_;
};

// The slider of AdjustSlider: a colour ramp with a tick at the default and a bar as its thumb.
class ColorTrack : public QSlider {
    Q_OBJECT
public:
    explicit ColorTrack(QWidget* parent = nullptr);

    void setColors(std::vector<QColor> colors);
    // Where the tick sits along the track, 0 to 1; none at either end.
    void setTick(std::optional<double> fraction);
    const std::vector<QColor>& colors() const { return colors_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF _track() const;
    int _positionAt(qreal x) const;

    std::vector<QColor> colors_;
    std::optional<double> tick_;
};
