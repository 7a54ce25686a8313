/*
 * Maps a range of real numbers onto the whole positions of a Qt slider and back, and paints the
 * coloured form of that slider itself. Thumb moves, step buttons and the double-click on the label
 * row all end in `_change`, which reports the wanted number and stores nothing. The holder answers
 * with `setValue`, which updates the number, the read-out, the thumb and the step buttons. It
 * blocks the slider's signal while it moves the thumb, so showing a value does not come back as an
 * edit.
 */
#include "app/ui/panels/adjust_slider.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// Slider positions over the range: fine enough that a drag reads as continuous.
constexpr int kPositions = 10000;
constexpr int kTextSize = 12;
constexpr int kButtonSide = 28;
constexpr qreal kButtonIcon = 16;
constexpr int kRowGap = 6;
constexpr qreal kTrackHeight = 4;
// The tick extends this far above and below the track, which makes it 4 + 2 * 3 = 10 pixels tall.
constexpr qreal kTickReach = 3;
constexpr qreal kThumbWidth = 6;
constexpr qreal kThumbHeight = 18;
constexpr int kPlainSliderHeight = 20;
constexpr int kColorSliderHeight = 24;

// The row above the slider; a double-click anywhere on it restores the default.
class LabelRow : public QWidget {
public:
    LabelRow(std::function<void()> restore, QWidget* parent) : QWidget(parent), restore_(std::move(restore)) {}

protected:
    // The base handler is not called, so a double-click of another button is also taken here and
    // does not travel on to the parent widget.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) restore_();
    }

private:
    std::function<void()> restore_;
};

}  // namespace

// `step_` and `value_` read `options_`, not the emptied parameter, which works because `options_`
// is declared before them in the class. `max` must be greater than `min`, as the conversions
// divide by their difference.
AdjustSlider::AdjustSlider(Options options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      step_(options_.step.value_or((options_.max - options_.min) / 200)),
      value_(options_.defaultValue) {
    const bool colorTrack = !options_.colors.empty();
    auto* column = new QVBoxLayout(this);
    const int outer = colorTrack ? 4 : 2;
    column->setContentsMargins(0, outer, 0, outer);
    column->setSpacing(colorTrack ? 2 : 0);

    auto* labelRow = new LabelRow([this] { _change(options_.defaultValue); }, this);
    labelRow->setObjectName("adjust-slider-label-row");
    auto* labels = new QHBoxLayout(labelRow);
    labels->setContentsMargins(0, 0, 0, 0);
    label_ = new ThemedLabel(&TextTheme::bodySmall, labelRow);
    label_->color(&StudioColors::text).pixelSize(kTextSize);
    labels->addWidget(label_, 1);
    readout_ = new ThemedLabel(&TextTheme::bodySmall, labelRow);
    readout_->pixelSize(kTextSize);
    readout_->setObjectName("adjust-slider-readout");
    labels->addWidget(readout_);
    column->addWidget(labelRow);

    if (colorTrack) {
        // A default at either end gets no tick: 0 in a range of 0 to 1 has none, while 0 in -1 to
        // 1 is marked at position 5000.
        std::optional<int> tick;
        if (options_.min < options_.defaultValue && options_.defaultValue < options_.max)
            tick = _positionOf(options_.defaultValue);
        slider_ = new ColorTrackSlider(options_.colors, tick, this);
        slider_->setFixedHeight(kColorSliderHeight);
    } else {
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setFixedHeight(kPlainSliderHeight);
    }
    slider_->setRange(0, kPositions);
    // The step in slider positions, used by the arrow keys: 0.01 in a range of -1 to 1 is 0.01 / 2
    // * 10000 = 50. The lower bound of 1 keeps a tiny step from rounding to 0, which would leave
    // the keys without effect.
    slider_->setSingleStep(std::max(1, int(std::lround(step_ / (options_.max - options_.min) * kPositions))));
    slider_->setPageStep(slider_->singleStep() * 10);
    // Tab reaches it; dragging leaves no focus ring behind.
    slider_->setFocusPolicy(Qt::TabFocus);
    slider_->setCursor(Qt::PointingHandCursor);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { _change(_valueAt(position)); });

    if (colorTrack) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kRowGap);
        minus_ = new OutlinedIconButton(Icon::remove, kButtonIcon, kButtonSide, this);
        minus_->setObjectName("slider-minus-" + options_.label);
        plus_ = new OutlinedIconButton(Icon::add, kButtonIcon, kButtonSide, this);
        plus_->setObjectName("slider-plus-" + options_.label);
        // Steps start from the stored number, not from the thumb's rounded position. The clamp
        // shortens the last step, so 0.995 + 0.01 gives 1, and brings a number outside the range
        // back to its end.
        connect(minus_, &QAbstractButton::clicked, this,
                [this] { _change(std::clamp(value_ - step_, options_.min, options_.max)); });
        connect(plus_, &QAbstractButton::clicked, this,
                [this] { _change(std::clamp(value_ + step_, options_.min, options_.max)); });
        row->addWidget(minus_);
        row->addWidget(slider_, 1);
        row->addWidget(plus_);
        column->addLayout(row);
        // Tab goes minus, slider, plus.
        setTabOrder(minus_, slider_);
        setTabOrder(slider_, plus_);
    } else {
        column->addWidget(slider_);
    }
    // Has to follow the creation of the slider and the step buttons, because both calls write to
    // them. Neither reports an edit.
    setLabel(options_.label);
    setValue(options_.defaultValue);
}

void AdjustSlider::setLabel(const QString& label) {
    label_->setText(label);
    slider_->setAccessibleName(label);
    if (minus_) {
        minus_->setAccessibleName(label + QStringLiteral(" −"));
        plus_->setAccessibleName(label + QStringLiteral(" +"));
    }
}

// On the plain form the cast gives null and the colours are dropped.
void AdjustSlider::setColors(std::vector<QColor> colors) {
    if (auto* track = qobject_cast<ColorTrackSlider*>(slider_)) track->setColors(std::move(colors));
}

// The number is kept as given, without clamping, so the read-out and the next step work from it
// and not from what the thumb can show.
void AdjustSlider::setValue(double value) {
    value_ = value;
    readout_->setText(readout());
    const int position = _positionOf(value);
    if (slider_->value() != position) {
        // Without the blocker the rounded position would be reported as a new edit: 0.12345 in -1
        // to 1 sits at position 5617, which reads back as 0.1234.
        const QSignalBlocker quiet(slider_);
        slider_->setValue(position);
        slider_->update();
    }
    // At or beyond an end the button leading further out is off: 1.3 with a maximum of 1 leaves
    // minus usable. NaN fails both comparisons and turns both off.
    if (minus_) {
        minus_->setEnabled(value > options_.min);
        plus_->setEnabled(value < options_.max);
    }
}

// A formatter may decline a number by returning nothing, and the percent form then takes over.
QString AdjustSlider::readout() const {
    if (options_.format)
        if (std::optional<QString> text = options_.format(value_)) return *text;
    return percentReadout(value_);
}

std::vector<QColor> AdjustSlider::amount(const QColor& color) { return {QColor::fromRgba(0xFF8A8A8A), color}; }

// Steps are a quarter of `spread` apart: centre 0 and spread 30 give 330, 337.5, 345 and so on
// through 0 up to 30. `fmod` keeps the sign of its input, so -30 stays negative until 360 is
// added.
std::vector<QColor> AdjustSlider::hues(double centre, double spread, double saturation, double value) {
    std::vector<QColor> colors;
    for (int i = 0; i <= 8; ++i) {
        double hue = std::fmod(centre - spread + 2 * spread * i / 8, 360.0);
        if (hue < 0) hue += 360;
        // A hue that rounds up to 360 is the circle's start again.
        if (hue >= 360) hue = 0;
        colors.push_back(QColor::fromHsvF(float(hue / 360), float(saturation), float(value)));
    }
    return colors;
}

QString AdjustSlider::percentReadout(double value) {
    // std::round halves away from zero; adding 0 turns a rounded -0 into 0.
    return QString::number(std::round(value * 100) + 0.0, 'f', 0);
}

// In a range of -1 to 1, 0.5 is a share of 0.75 and lands on 7500. NaN passes through a clamp
// unchanged and has no defined rounding, so it is sent to the left end first.
int AdjustSlider::_positionOf(double value) const {
    if (std::isnan(value)) return 0;
    const double share = (value - options_.min) / (options_.max - options_.min);
    return int(std::lround(std::clamp(share, 0.0, 1.0) * kPositions));
}

// The product with `position` is already a double, so the division keeps its fraction: 7500 in -1
// to 1 gives -1 + 2 * 7500 / 10000 = 0.5.
double AdjustSlider::_valueAt(int position) const {
    return options_.min + (options_.max - options_.min) * position / kPositions;
}

// `value_` is left alone here. After a drag the thumb has already moved, but the read-out waits
// for the holder to call `setValue`.
void AdjustSlider::_change(double value) {
    if (options_.onChanged) options_.onChanged(value);
}

ColorTrackSlider::ColorTrackSlider(std::vector<QColor> colors, std::optional<int> defaultPosition, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), colors_(std::move(colors)), defaultPosition_(defaultPosition) {}

void ColorTrackSlider::setColors(std::vector<QColor> colors) {
    colors_ = std::move(colors);
    update();
}

// The thumb's left edge travels over the width less the style's handle length, and half that
// length leads to its centre. With a width of 220 and a handle of 20, the middle position lies at
// 10 + 100 = 110. The painted bar's own width plays no part.
qreal ColorTrackSlider::_centreAt(int position) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const int length = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    return length / 2.0 + QStyle::sliderPositionFromValue(minimum(), maximum(), position, width() - length);
}

// The base class is not called, so the style draws no groove or handle of its own. Painting runs
// from back to front: track, tick, thumb, focus ring.
void ColorTrackSlider::paintEvent(QPaintEvent*) {
    const StudioColors& themeColors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    // The track reaches half a thumb beyond the outermost centres, so the bar ends flush with it
    // at both extremes.
    const qreal left = _centreAt(minimum()) - kThumbWidth / 2;
    const qreal right = _centreAt(maximum()) + kThumbWidth / 2;
    const QRectF track(left, middle - kTrackHeight / 2, right - left, kTrackHeight);
    QLinearGradient gradient(track.topLeft(), track.topRight());
    const std::size_t stops = colors_.size();
    // Colours are spread evenly, three of them at 0, 0.5 and 1. A single colour is placed at 0, as
    // the division would otherwise be 0 / 0.
    for (std::size_t i = 0; i < stops; ++i)
        gradient.setColorAt(stops == 1 ? 0 : double(i) / double(stops - 1), colors_[i]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);

    if (defaultPosition_) {
        const qreal x = _centreAt(*defaultPosition_);
        painter.fillRect(QRectF(x - 0.5, track.top() - kTickReach, 1, kTrackHeight + 2 * kTickReach),
                         QColor(255, 255, 255, 138));
    }

    // `sliderPosition` follows the pointer during a drag, even where `value` would lag behind with
    // tracking off.
    const qreal centre = _centreAt(sliderPosition());
    const QRectF thumb(centre - kThumbWidth / 2, middle - kThumbHeight / 2, kThumbWidth, kThumbHeight);
    painter.setBrush(QColor(0, 0, 0, 97));
    painter.drawRoundedRect(thumb.translated(0, 1), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(thumb, 3, 3);
    if (hasFocus()) {
        painter.setPen(QPen(themeColors.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(thumb.adjusted(-2, -2, 2, 2), 4, 4);
    }
}
