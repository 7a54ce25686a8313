/*
 * Edits a tone curve of five knots at fixed inputs, for one channel at a time. CurveArea draws the
 * curve and turns mouse and key input into a full set of new points, but does not keep them: they
 * go through its store callback to CurveEditor::_store, which patches the chosen channel and calls
 * onChanged_. The drawing follows when setAdjustments brings the result back and _show passes it
 * to setCurve. A curve on the diagonal is stored as an empty list, which curvePoints turns back
 * into five knots for display.
 */
#include "app/ui/panels/curve_editor.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/engine/editor_engine.h"
#include "app/l10n/tr.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kKnots = 5;
// A press picks the nearest knot within 28 pixels.
constexpr qreal kReachSquared = 784;
constexpr qreal kKeyStep = 0.01;
// Less than one key step of 0.01, so a single arrow press away from the diagonal still counts as a
// change.
constexpr double kIdentityTolerance = 0.004;

// The inputs are evenly spaced and never move, so knot 3 is always at 0.75. Only outputs can be
// edited.
double inputOf(int knot) { return knot / 4.0; }

const std::vector<double>& identity() {
    static const std::vector<double> points = {0, 0.25, 0.5, 0.75, 1};
    return points;
}

AdjustmentPatch patchOf(CurveChannel channel, std::vector<double> curve) {
    switch (channel) {
    case CurveChannel::rgb: return {.curveRgb = std::move(curve)};
    case CurveChannel::r: return {.curveR = std::move(curve)};
    case CurveChannel::g: return {.curveG = std::move(curve)};
    case CurveChannel::b: return {.curveB = std::move(curve)};
    }
    // Reached only by a value outside the four channels, and then the patch changes nothing.
    return {};
}

}  // namespace

QString channelLabel(CurveChannel channel) {
    switch (channel) {
    case CurveChannel::rgb: return QStringLiteral("RGB");
    case CurveChannel::r: return QStringLiteral("R");
    case CurveChannel::g: return QStringLiteral("G");
    case CurveChannel::b: return QStringLiteral("B");
    }
    return {};
}

// The combined curve takes the theme's text colour, which is why a widget is needed. The other
// three colours are the same in every theme.
QColor channelColor(CurveChannel channel, const QWidget* widget) {
    switch (channel) {
    case CurveChannel::rgb: return StudioTheme::colors(widget).text;
    case CurveChannel::r: return QColor::fromRgba(0xFFEF5350);
    case CurveChannel::g: return QColor::fromRgba(0xFF66BB6A);
    case CurveChannel::b: return QColor::fromRgba(0xFF42A5F5);
    }
    return {};
}

// A list of any other length, the empty one included, shows as the straight diagonal. Code that
// indexes points by knot relies on getting exactly five.
std::vector<double> curvePoints(const std::vector<double>& stored) {
    return stored.size() == std::size_t(kKnots) ? stored : identity();
}

CurveArea::CurveArea(std::function<void(std::vector<double>)> store, std::function<void()> reset, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), reset_(std::move(reset)), points_(identity()) {
    setObjectName("curve-area");
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The points must hold five values, since knotAt and the key handling index them without a check.
void CurveArea::setCurve(std::vector<double> points, CurveChannel channel) {
    points_ = std::move(points);
    channel_ = channel;
    update();
}

QPointF CurveArea::knotAt(int index) const {
    // Output grows upwards while y grows downwards, hence the 1 - output. In an area of 200 by
    // 200, knot 1 with output 0.25 lies at (50, 150).
    return {inputOf(index) * width(), (1 - points_[std::size_t(index)]) * height()};
}

void CurveArea::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    const QColor ink = channelColor(channel_, this);
    const qreal w = width();
    const qreal h = height();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.panel);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);

    // The grid lines are drawn without antialiasing and at whole pixels, so they stay sharp: a
    // width of 301 puts the first at 75, not 75.25.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colors.line, 1));
    for (int k = 1; k <= 3; ++k) {
        const int x = int(std::lround(w * k / 4));
        const int y = int(std::lround(h * k / 4));
        painter.drawLine(x, 0, x, int(h));
        painter.drawLine(0, y, int(w), y);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QColor diagonal = colors.line;
    diagonal.setAlphaF(0.6f * diagonal.alphaF());
    painter.setPen(QPen(diagonal, 1));
    painter.drawLine(QPointF(0, h), QPointF(w, 0));

    QPainterPath curve;
    // The curve is drawn as 100 short lines between 101 samples. Each sample is clamped to 0 to 1,
    // so the line stays within the area's height.
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 100.0;
        const double y = std::clamp(EditorEngine::curveAt(points_, x), 0.0, 1.0);
        const QPointF at(x * w, (1 - y) * h);
        if (i == 0) curve.moveTo(at);
        else curve.lineTo(at);
    }
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);

    // The outline in the panel's colour sets each knot off from the curve beneath it.
    painter.setPen(QPen(colors.panel, 1.5));
    painter.setBrush(ink);
    for (int i = 0; i < kKnots; ++i) {
        const qreal radius = active_ == i ? 7 : 5;
        painter.drawEllipse(knotAt(i), radius, radius);
    }

    if (hasFocus()) {
        painter.setPen(QPen(colors.accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring is moved in by one pixel because half of its 2 pixel pen falls outside the
        // rectangle.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void CurveArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF p = event->position();
    std::optional<int> nearest;
    qreal best = kReachSquared;
    // Strictly nearer only: on equal distances the lower index stays.
    for (int i = 0; i < kKnots; ++i) {
        const QPointF d = knotAt(i) - p;
        const qreal squared = d.x() * d.x() + d.y() * d.y();
        // best starts at the reach, so this one test covers both the range and the choice of the
        // nearest. A knot 30 pixels away gives 900, which is not below 784, and is passed over.
        if (squared < best) {
            best = squared;
            nearest = i;
        }
    }
    // The arrow keys carry on from the knot last pressed. A press away from all knots leaves
    // keyKnot_ alone but clears the active knot, so the drag that follows moves nothing.
    if (nearest) keyKnot_ = *nearest;
    _setActive(nearest);
}

void CurveArea::mouseMoveEvent(QMouseEvent* event) {
    // The test of active_ also protects _moveActive, which reads it unchecked. The button test
    // matters because the keyboard can leave a knot active with no drag under way.
    if (!active_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    // Only the height counts, as inputs are fixed: at y 50 in an area 200 high the output is 0.75.
    // A pointer beyond the edge is clamped in _moveActive.
    _moveActive(1 - event->position().y() / height());
}

void CurveArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Nothing is stored here, since each move of the drag has already done so.
    _setActive(std::nullopt);
}

void CurveArea::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    _setActive(std::nullopt);
    reset_();
}

// Left and Right choose a knot and stop at the ends, while Up and Down move the chosen one by
// 0.01. Up and Down return early, and other keys go to the base class.
void CurveArea::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: keyKnot_ = std::max(0, keyKnot_ - 1); break;
    case Qt::Key_Right: keyKnot_ = std::min(kKnots - 1, keyKnot_ + 1); break;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const double step = event->key() == Qt::Key_Up ? kKeyStep : -kKeyStep;
        // Has to come before _moveActive, which moves whichever knot is active.
        _setActive(keyKnot_);
        _moveActive(points_[std::size_t(keyKnot_)] + step);
        return;
    }
    default: return QWidget::keyPressEvent(event);
    }
    _setActive(keyKnot_);
}

void CurveArea::focusInEvent(QFocusEvent* event) {
    // Reached by the keyboard, the area shows the knot its keys will move.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) _setActive(keyKnot_);
    QWidget::focusInEvent(event);
    // Needed even if the active knot did not change, because the focus ring depends on hasFocus.
    update();
}

void CurveArea::focusOutEvent(QFocusEvent* event) {
    // Only the highlight goes. keyKnot_ is kept, so tabbing back in shows the same knot again.
    _setActive(std::nullopt);
    QWidget::focusOutEvent(event);
    update();
}

void CurveArea::_setActive(std::optional<int> knot) {
    if (active_ == knot) return;
    active_ = knot;
    update();
}

// Needs an active knot. It changes a copy and hands that on, and points_ stays as it is until
// setCurve is called.
void CurveArea::_moveActive(double output) {
    std::vector<double> moved = points_;
    moved[std::size_t(*active_)] = std::clamp(output, 0.0, 1.0);
    store_(std::move(moved));
}

CurveEditor::CurveEditor(const Adjustments& adjustments, AdjustmentsEditor onChanged, QWidget* parent)
    : QWidget(parent), adjustments_(adjustments), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* segments = new QHBoxLayout;
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    channels_ = new QButtonGroup(this);
    for (CurveChannel channel : kCurveChannels) {
        auto* segment = new QToolButton(this);
        segment->setText(channelLabel(channel));
        segment->setAccessibleName(channelLabel(channel));
        segment->setObjectName(QStringLiteral("curve-channel-") + channelLabel(channel));
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::StrongFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setFixedHeight(32);
        // The ends are told by channel and not by place in the loop, so a new order of
        // kCurveChannels means changing this too.
        const char* position = channel == CurveChannel::rgb ? "first" : channel == CurveChannel::b ? "last" : "middle";
        segment->setProperty("segment", QString::fromLatin1(position));
        StudioTheme::setVariant(segment, "segment");
        // The channel's number serves as the button's id: selectChannel gets it back from a click,
        // and _show finds the button by it.
        channels_->addButton(segment, int(channel));
        segments->addWidget(segment);
    }
    channels_->setExclusive(true);
    connect(channels_, &QButtonGroup::idClicked, this, [this](int id) { selectChannel(CurveChannel(id)); });
    row->addLayout(segments, 1);
    reset_ = new QPushButton(this);
    reset_->setObjectName("curve-reset");
    StudioTheme::setVariant(reset_, "text");
    connect(reset_, &QPushButton::clicked, this, [this] { _store(identity()); });
    row->addWidget(reset_);
    column->addLayout(row);
    column->addSpacing(8);

    area_ = new CurveArea([this](std::vector<double> points) { _store(points); }, [this] { _store(identity()); },
                          this);
    column->addWidget(area_);
    column->addSpacing(4);
    hint_ = new Hint({}, this);
    column->addWidget(hint_);
    // Both calls wait until here because they use reset_, area_, hint_ and the channel buttons.
    _retranslate();
    _show();
}

void CurveEditor::setAdjustments(const Adjustments& adjustments) {
    adjustments_ = adjustments;
    _show();
}

void CurveEditor::selectChannel(CurveChannel channel) {
    channel_ = channel;
    _show();
}

void CurveEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

void CurveEditor::_retranslate() {
    reset_->setText(l10n::tr(QStringLiteral("Reset")));
    reset_->setAccessibleName(reset_->text());
    area_->setAccessibleName(l10n::tr(QStringLiteral("Tone curve")));
    hint_->setText(l10n::tr(QStringLiteral("Drag a point up to brighten that range, down to darken. Double-click to reset.")));
}

void CurveEditor::_show() {
    // The exclusive group unchecks the other segment by itself. idClicked is sent for clicks only,
    // so this does not call selectChannel again.
    channels_->button(int(channel_))->setChecked(true);
    area_->setCurve(curvePoints(adjustments_.curve(channel_)), channel_);
}

void CurveEditor::_store(const std::vector<double>& points) {
    bool onDiagonal = true;
    for (int i = 0; i < kKnots; ++i)
        onDiagonal = onDiagonal && std::abs(points[std::size_t(i)] - inputOf(i)) < kIdentityTolerance;
    onChanged_(adjustments_.copyWith(patchOf(channel_, onDiagonal ? std::vector<double>{} : points)));
}
