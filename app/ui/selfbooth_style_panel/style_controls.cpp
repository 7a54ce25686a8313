/*
 * Provides small themed controls that report the operator's input through a callback and take
 * their state back through setters. A slider step or a tap calls the owner's function, and the
 * owner answers with setLevel or setChosen. These setters do not call back, so an owner can
 * refresh a control from its own change handler without a loop. The chip keeps its chosen state
 * apart from its fill amount: the state switches at once and sets the width, while the fill
 * follows over a short animation and sets the colours.
 */
#include "app/ui/selfbooth_style_panel/style_controls.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/ui/panels/enter_clicks.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kLevelSteps = 20;
constexpr int kLevelLabelWidth = 132;
constexpr int kPercentWidth = 44;

constexpr qreal kPickRadius = 8;
constexpr int kPickHeight = 32;
constexpr int kPickPadding = 12;
constexpr qreal kCheckSize = 18;
constexpr int kCheckGap = 4;
constexpr int kFadeMs = 200;

// Mixes each channel, alpha included, in a straight line: amount 0 gives `from`, 1 gives `to`.
QColor blend(const QColor& from, const QColor& to, qreal amount) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
                            float(from.greenF() + (to.greenF() - from.greenF()) * amount),
                            float(from.blueF() + (to.blueF() - from.blueF()) * amount),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * amount));
}

}  // namespace

StyleSection::StyleSection(const QString& title, QWidget* parent) : ThemedLabel(&TextTheme::titleSmall, parent) {
    setText(title);
    setContentsMargins(0, 0, 0, 4);
}

StyleLevel::StyleLevel(const QString& label, double level, std::function<void(double)> changed, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    label_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    label_->setFixedWidth(kLevelLabelWidth);
    label_->setWordWrap(true);
    row->addWidget(label_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, kLevelSteps);
    row->addWidget(slider_, 1);
    percent_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    percent_->setFixedWidth(kPercentWidth);
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(percent_);
    // Steps become levels again: step 7 of 20 reports 0.35.
    connect(slider_, &QSlider::valueChanged, this,
            [changed = std::move(changed)](int step) { changed(double(step) / kLevelSteps); });
    setLabel(label);
    // Runs after the connection, yet `changed` is not called for the first value, as setLevel
    // blocks the slider's signals.
    setLevel(level);
}

void StyleLevel::setLabel(const QString& label) {
    label_->setText(label);
    slider_->setAccessibleName(label);
}

void StyleLevel::setLevel(double level) {
    const QSignalBlocker quiet(slider_);
    // Clamped before it is scaled, then rounded: a level of 0.33 gives 6.6 and lands on step 7,
    // while the text beside it reads 33%.
    slider_->setValue(int(std::lround(std::clamp(level, 0.0, 1.0) * kLevelSteps)));
    percent_->setText(QStringLiteral("%1%").arg(std::lround(level * 100)));
}

StylePick::StylePick(const QString& label, bool chosen, std::function<void()> tapped, QWidget* parent)
    : QAbstractButton(parent), chosen_(chosen), fill_(chosen ? 1 : 0) {
    setCheckable(true);
    setChecked(chosen);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kPickHeight);
    clickOnEnter(this);
    setLabel(label);
    fade_.setDuration(kFadeMs);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        fill_ = value.toReal();
        update();
    });
    // Listens to clicked and not toggled, so setChecked from code never counts as a tap.
    connect(this, &QAbstractButton::clicked, this, [tapped = std::move(tapped)] { tapped(); });
}

void StylePick::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    updateGeometry();
}

void StylePick::setChosen(bool chosen) {
    setChecked(chosen);
    if (chosen == chosen_) return;
    chosen_ = chosen;
    fade_.stop();
    // Starts from the fill now drawn, so a change in the middle of a fade turns back from there
    // without a jump.
    fade_.setStartValue(fill_);
    fade_.setEndValue(chosen ? 1.0 : 0.0);
    fade_.start();
    // The check mark changes the wanted width, so the surrounding layout has to ask for the size
    // again.
    updateGeometry();
}

QSize StylePick::sizeHint() const {
    const QFontMetrics metrics(StudioTheme::text(this).labelMedium.font);
    // Must match the advance in paintEvent. A label 50 pixels wide needs 24 + 50 = 74 pixels, and
    // 18 + 4 more, 96, with the check mark.
    const int check = chosen_ ? int(std::ceil(kCheckSize)) + kCheckGap : 0;
    return {2 * kPickPadding + check + metrics.horizontalAdvance(text()), kPickHeight};
}

void StylePick::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the one-pixel border centred on this outline fills whole pixels and
    // stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The same colour at zero alpha, so the fade changes only opacity; fading from transparent
    // black would tint the steps between.
    QColor clear = colors.inverse;
    clear.setAlpha(0);
    painter.setBrush(blend(clear, colors.inverse, fill_));
    // Keyboard focus shows as the accent border.
    const QColor border = hasFocus() ? colors.accent : blend(colors.line, colors.inverse, fill_);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, kPickRadius, kPickRadius);

    const QColor ink = blend(colors.text, colors.onInverse, fill_);
    int x = kPickPadding;
    if (chosen_) {
        painter.setFont(iconFont(kCheckSize));
        painter.setPen(ink);
        painter.drawText(QRectF(x, 0, kCheckSize, height()), Qt::AlignCenter, iconText(Icon::check));
        x += int(std::ceil(kCheckSize)) + kCheckGap;
    }
    painter.setFont(StudioTheme::text(this).labelMedium.font);
    painter.setPen(ink);
    painter.drawText(QRect(x, 0, width() - x - kPickPadding, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
