#pragma once

#include <QWidget>
#include <functional>

class IconButton;
class QPushButton;
class QSlider;

// The canvas's small zoom bar: Zoom out, a slider from 1 to 8, Zoom in and the read-out
// ("Fit" or the percentage), which fits again when tapped.
class ZoomBar : public QWidget {
    Q_OBJECT

public:
    ZoomBar(std::function<void(double)> setZoom, QWidget* parent = nullptr);

    // Shows the zoom scale z (clamped to 1..8).
    void showScale(double z);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::function<void(double)> setZoom_;
    double z_ = 1;
    IconButton* zoomOut_;
    QSlider* slider_;
    IconButton* zoomIn_;
    QPushButton* readout_;
};
