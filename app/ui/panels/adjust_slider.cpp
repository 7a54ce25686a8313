#include "app/ui/panels/adjust_slider.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// Slider positions per range: whole steps of 1 on a range of 60 and of 0.01 on a range of 2.
constexpr int kPositions = 12000;
constexpr qreal kThumbWidth = 6;
constexpr qreal kThumbHeight = 18;
constexpr qreal kTrackHeight = 4;
constexpr qreal kButtonSide = 28;
constexpr qreal kGlyphSize = 16;

// The row of label and read-out; a double-click anywhere on it restores the default.
class LabelRow : public QWidget {
public:
    LabelRow(std::function<void()> restore, QWidget* parent) : QWidget(parent), restore_(std::move(restore)) {}

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) restore_();
    }

private:
    std::function<void()> restore_;
};

// Minus or plus: an outlined square with its sign; a ring in the accent colour while focused.
class StepButton : public QAbstractButton {
public:
    StepButton(std::optional<Icon> icon, QString sign, QWidget* parent)
        : QAbstractButton(parent), icon_(icon), sign_(std::move(sign)) {
        setFixedSize(int(kButtonSide), int(kButtonSide));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = StudioTheme::of(this).metrics.radius;
        painter.setPen(QPen(hasFocus() ? colors.accent : colors.line, hasFocus() ? 2 : 1));
        painter.setBrush(Qt::NoBrush);
        const qreal inset = hasFocus() ? 1 : 0.5;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
        QColor color = colors.text;
        if (!isEnabled()) color.setAlphaF(0.38);
        painter.setPen(color);
        if (icon_) {
            painter.setFont(iconFont(kGlyphSize));
            painter.drawText(rect(), Qt::AlignCenter, iconText(*icon_));
        } else {
            QFont font = painter.font();
            font.setPixelSize(int(kGlyphSize));
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(rect(), Qt::AlignCenter, sign_);
        }
    }

private:
    std::optional<Icon> icon_;
    QString sign_;
};

QString hundredths(double value) { return QString::number(std::lround(value * 100)); }

}  // namespace

AdjustSlider::AdjustSlider(QString label, double min, double max, double defaultValue, std::vector<QColor> colors,
                           std::function<void(double)> onChanged, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), min_(min), max_(max), defaultValue_(defaultValue),
      step_((max - min) / 200), value_(defaultValue), onChanged_(std::move(onChanged)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);

    auto* labelRow = new LabelRow([this] { onChanged_(defaultValue_); }, this);
    auto* labels = new QHBoxLayout(labelRow);
    labels->setContentsMargins(0, 0, 0, 0);
    name_ = new ThemedLabel(&TextTheme::bodyMedium, labelRow);
    name_->pixelSize(12);
    readout_ = new ThemedLabel(&TextTheme::bodyMedium, labelRow);
    readout_->pixelSize(12).color(&StudioColors::textMuted);
    labels->addWidget(name_);
    labels->addStretch(1);
    labels->addWidget(readout_);
    column->addWidget(labelRow);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The font has no minus glyph among the bundled icons: the sign is drawn as text.
    minus_ = new StepButton(std::nullopt, QStringLiteral("\u2212"), this);
    plus_ = new StepButton(Icon::add, {}, this);
    track_ = new ColorTrack(this);
    track_->setRange(0, kPositions);
    if (min_ < defaultValue_ && defaultValue_ < max_) track_->setTick((defaultValue_ - min_) / (max_ - min_));
    track_->setColors(std::move(colors));
    row->addWidget(minus_);
    row->addWidget(track_, 1);
    row->addWidget(plus_);
    column->addLayout(row);

    connect(track_, &QSlider::valueChanged, this,
            [this](int position) { _changeTo(min_ + (max_ - min_) * position / kPositions); });
    connect(minus_, &QAbstractButton::clicked, this, [this] { _changeTo(value_ - step_); });
    connect(plus_, &QAbstractButton::clicked, this, [this] { _changeTo(value_ + step_); });
    setLabel(label_);
    setStep(step_);
    _showValue();
}

void AdjustSlider::setFormat(Format format) {
    format_ = std::move(format);
    _showValue();
}

void AdjustSlider::setStep(double step) {
    step_ = step;
    track_->setSingleStep(std::max(1, int(std::lround(step_ / (max_ - min_) * kPositions))));
    track_->setPageStep(track_->singleStep() * 10);
}

void AdjustSlider::setColors(std::vector<QColor> colors) { track_->setColors(std::move(colors)); }

void AdjustSlider::setLabel(const QString& label) {
    label_ = label;
    name_->setText(label);
    track_->setAccessibleName(label);
    minus_->setObjectName(QStringLiteral("slider-minus-") + label);
    plus_->setObjectName(QStringLiteral("slider-plus-") + label);
    minus_->setAccessibleName(label + QStringLiteral(" \u2212"));
    plus_->setAccessibleName(label + QStringLiteral(" +"));
}

void AdjustSlider::setValue(double value) {
    value_ = value;
    _showValue();
}

QString AdjustSlider::readout() const {
    if (format_) {
        if (std::optional<QString> text = format_(value_)) return *text;
    }
    return hundredths(value_);
}

void AdjustSlider::_showValue() {
    readout_->setText(readout());
    const double fraction = std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
    const QSignalBlocker quiet(track_);
    track_->setValue(int(std::lround(fraction * kPositions)));
    minus_->setEnabled(value_ > min_);
    plus_->setEnabled(value_ < max_);
}

void AdjustSlider::_changeTo(double value) { onChanged_(std::clamp(value, min_, max_)); }

std::vector<QColor> AdjustSlider::amount(const QColor& color) { return {QColor::fromRgba(0xFF8A8A8A), color}; }

std::vector<QColor> AdjustSlider::hues(double centre, double spread, double saturation, double value) {
    std::vector<QColor> colors;
    for (int i = 0; i <= 8; ++i) {
        const double hue = std::fmod(std::fmod(centre - spread + 2 * spread * i / 8, 360) + 360, 360);
        colors.push_back(QColor::fromHsvF(float(hue / 360), float(saturation), float(value)));
    }
    return colors;
}

ColorTrack::ColorTrack(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ColorTrack::setColors(std::vector<QColor> colors) {
    colors_ = std::move(colors);
    update();
}

void ColorTrack::setTick(std::optional<double> fraction) {
    tick_ = fraction;
    update();
}

QSize ColorTrack::sizeHint() const { return {160, int(kThumbHeight) + 6}; }

QSize ColorTrack::minimumSizeHint() const { return {int(kThumbWidth) * 4, int(kThumbHeight) + 6}; }

QRectF ColorTrack::_track() const {
    // The thumb's centre runs from end to end of the track, so the ends leave room for it.
    const qreal margin = kThumbWidth / 2 + 2;
    return {margin, height() / 2.0 - kTrackHeight / 2, width() - 2 * margin, kTrackHeight};
}

int ColorTrack::_positionAt(qreal x) const {
    const QRectF track = _track();
    const qreal fraction = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

void ColorTrack::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = _track();
    QLinearGradient ramp(track.topLeft(), track.topRight());
    for (std::size_t i = 0; i < colors_.size(); ++i)
        ramp.setColorAt(colors_.size() == 1 ? 0 : qreal(i) / qreal(colors_.size() - 1), colors_[i]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ramp);
    painter.drawRoundedRect(track, kTrackHeight / 2, kTrackHeight / 2);
    if (tick_) {
        const qreal x = std::round(track.left() + *tick_ * track.width()) + 0.5;
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.54 * 255)), 1));
        painter.drawLine(QPointF(x, track.top() - 3), QPointF(x, track.bottom() + 3));
    }
    const qreal fraction = maximum() > minimum() ? qreal(value() - minimum()) / (maximum() - minimum()) : 0;
    const QRectF thumb(track.left() + fraction * track.width() - kThumbWidth / 2, height() / 2.0 - kThumbHeight / 2,
                       kThumbWidth, kThumbHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, qRound(0.38 * 255)));
    painter.drawRoundedRect(thumb.translated(0, 1), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(thumb, 3, 3);
    if (hasFocus()) {
        painter.setPen(QPen(colors.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(thumb.adjusted(-2, -2, 2, 2), 4, 4);
    }
}

void ColorTrack::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    // A press anywhere on the track puts the thumb there.
    setSliderDown(true);
    setSliderPosition(_positionAt(event->position().x()));
    event->accept();
}

void ColorTrack::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
    setSliderPosition(_positionAt(event->position().x()));
    event->accept();
}

void ColorTrack::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    event->accept();
}
