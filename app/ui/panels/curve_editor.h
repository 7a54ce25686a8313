#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/adjustments.h"
#include "app/models/curve_channel.h"
#include "app/ui/panels/editor_for.h"

class Hint;
class QButtonGroup;
class QPushButton;

inline constexpr std::array<CurveChannel, 4> kCurveChannels = {CurveChannel::rgb, CurveChannel::r, CurveChannel::g,
                                                              CurveChannel::b};

// "RGB", "R", "G" or "B", shown as they are in every language.
QString channelLabel(CurveChannel channel);
// The colour a channel's curve is drawn in; the master curve takes the text colour at `widget`.
QColor channelColor(CurveChannel channel, const QWidget* widget);

// The five knot outputs (inputs 0, 0.25, 0.5, 0.75, 1) of a stored curve: the list itself when
// it holds five values, else the identity.
std::vector<double> curvePoints(const std::vector<double>& stored);

// The square area on which one curve is drawn and its knots dragged. A drag, a double-click
// and the keys (Left/Right pick a knot, Up/Down move it by 0.01) hand new points to `store`.
class CurveArea : public QWidget {
    Q_OBJECT
public:
    CurveArea(std::function<void(std::vector<double>)> store, std::function<void()> reset,
              QWidget* parent = nullptr);

    void setCurve(std::vector<double> points, CurveChannel channel);
    const std::vector<double>& points() const { return points_; }
    std::optional<int> activeKnot() const { return active_; }
    // The knot's centre in the area's pixels.
    QPointF knotAt(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {240, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _setActive(std::optional<int> knot);
    void _moveActive(double output);

    std::function<void(std::vector<double>)> store_;
    std::function<void()> reset_;
    std::vector<double> points_;
    CurveChannel channel_ = CurveChannel::rgb;
    std::optional<int> active_;
    // The knot the keys work on; the middle one until another is picked.
    int keyKnot_ = 2;
};

// The four tone curves of one photo: a channel is chosen on a segmented row and its five
// knots are dragged up or down. The channel chosen is the editor's own; it starts at RGB and
// stays when the adjustments shown change, also to another photo's.
class CurveEditor : public QWidget {
    Q_OBJECT
public:
    CurveEditor(const Adjustments& adjustments, AdjustmentsEditor onChanged, QWidget* parent = nullptr);

    // Shows the adjustments; never writes them.
    void setAdjustments(const Adjustments& adjustments);
    CurveChannel channel() const { return channel_; }
    void selectChannel(CurveChannel channel);
    CurveArea* area() const { return area_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _show();
    void _retranslate();
    // An edit of the current channel only; outputs all within 0.004 of the diagonal store no curve.
    void _store(const std::vector<double>& points);

    Adjustments adjustments_;
    AdjustmentsEditor onChanged_;
    CurveChannel channel_ = CurveChannel::rgb;
    QButtonGroup* channels_;
    QPushButton* reset_;
    CurveArea* area_;
    Hint* hint_;
};
