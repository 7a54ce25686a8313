#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <memory>
#include <optional>

class CameraService;
class LiveViewFrames;
class QImage;
class QLabel;
class QPainter;
class SingleShotScheduler;

// The grid of thirds over exactly the area the live picture takes, from the shape of the
// first frame that decoded (1.5 until then). Pointer input passes through it.
class ThirdsOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr double kUnmeasuredRatio = 1.5;

    explicit ThirdsOverlay(QWidget* parent = nullptr);

    // The grid's box for a frame of `ratio` (width / height) fitted and centred in `area`.
    static QRectF box(QSizeF area, std::optional<double> ratio);

    // Once measured, the ratio stays: later calls are ignored.
    void setRatio(std::optional<double> ratio);
    QRectF box() const { return box(size(), ratio_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<double> ratio_;
};

// Draws `picture` fitted and centred in `area` (logical pixels), flipped left to right when
// `mirror`.
void drawLivePicture(QPainter& painter, const QImage& picture, QSize area, bool mirror);

// The camera's newest live picture fitted into the area, optionally mirrored, under the
// grid of thirds and the badge "LIVE · HDMI · 30 fps"; the spinner and "Waiting for the camera
// picture…" until the first frame comes. It only shows the frames the camera service sends:
// its host starts and stops the live view.
class LiveViewImage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        bool mirror = false;
        bool grid = false;
        bool badge = false;
    };

    // `ticker` times the one-second periods of the rate.
    LiveViewImage(CameraService& camera, std::unique_ptr<SingleShotScheduler> ticker, Options options,
                  QWidget* parent = nullptr);

    void setMirror(bool mirror);
    void setGrid(bool grid);
    bool mirror() const { return options_.mirror; }
    bool grid() const { return options_.grid; }
    const LiveViewFrames& frames() const { return *frames_; }
    // Where the picture is drawn, in the view's coordinates; empty before the first picture.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _show();
    void _placeBadge();

    CameraService& camera_;
    Options options_;
    LiveViewFrames* frames_;
    QWidget* waiting_;
    QLabel* waitingText_;
    ThirdsOverlay* thirds_;
    QLabel* badge_;
};
