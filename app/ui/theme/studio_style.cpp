#include "app/ui/theme/studio_style.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <cmath>

namespace {

// Marks a font the style set, so that a new theme may replace it.
constexpr const char* styleFontProperty = "studioStyleFont";

// The switch's track, in logical pixels; its thumb is a circle inset by 4 (on: by 2).
constexpr qreal switchWidth = 36;
constexpr qreal switchHeight = 20;

bool hasVariant(const QWidget* widget, const char* variant) {
    return widget && widget->property("variant").toString() == QLatin1String(variant);
}

}  // namespace

StudioStyle::StudioStyle(const Theme& theme)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
      colors_(theme.colors),
      metrics_(theme.metrics),
      components_(theme.components),
      chipLabel_(theme.text.labelMedium) {}

int StudioStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return metrics_.tooltipDelayMs;
    // A click on the track puts the thumb there, instead of paging towards it.
    if (hint == SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int StudioStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_SmallIconSize:
        case PM_ButtonIconSize:
        case PM_ToolBarIconSize:
            return qRound(metrics_.iconSize);
        case PM_SliderThickness:
        case PM_SliderLength:
        case PM_SliderControlThickness:
            return qRound(2 * metrics_.sliderThumbRadius);
        case PM_IndicatorWidth:
            if (hasVariant(widget, "switch")) return qRound(switchWidth);
            break;
        case PM_IndicatorHeight:
            if (hasVariant(widget, "switch")) return qRound(switchHeight);
            break;
        default:
            break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void StudioStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (control == CC_Slider) return drawSlider(option, painter, widget);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// A straight track through the groove's middle, `accent` up to the thumb's centre and `line`
// beyond it, and the thumb a filled circle; no ticks and no press overlay. A slider with the
// focus rings its thumb in the accent.
void StudioStyle::drawSlider(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider) return;
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRectF groove = subControlRect(CC_Slider, slider, SC_SliderGroove, widget);
    const QPointF thumb = QRectF(subControlRect(CC_Slider, slider, SC_SliderHandle, widget)).center();
    const qreal track = metrics_.sliderTrackHeight;
    const QRectF whole = horizontal ? QRectF(groove.left(), groove.center().y() - track / 2, groove.width(), track)
                                    : QRectF(groove.center().x() - track / 2, groove.top(), track, groove.height());
    // The active part runs from the minimum's end: the left (or, upside down, the right) of a
    // horizontal slider, the bottom of a vertical one unless it is upside down.
    const bool fromEnd = horizontal ? slider->upsideDown : !slider->upsideDown;
    QRectF active = whole;
    if (horizontal)
        fromEnd ? active.setLeft(thumb.x()) : active.setRight(thumb.x());
    else
        fromEnd ? active.setTop(thumb.y()) : active.setBottom(thumb.y());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(whole, colors_.line);
    painter->fillRect(active, colors_.accent);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colors_.accent);
    const qreal r = metrics_.sliderThumbRadius;
    painter->drawEllipse(thumb, r, r);
    if (slider->state & State_HasFocus) {
        painter->setPen(QPen(colors_.accent, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(thumb, r + 3, r + 3);
    }
    painter->restore();
}

void StudioStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    if (element == PE_IndicatorCheckBox && hasVariant(widget, "switch")) return drawSwitch(option, painter);
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

// On: `accent` track and outline, `onAccent` thumb at the right end. Off: `surface` track with
// a `line` outline, a smaller `textMuted` thumb at the left end.
void StudioStyle::drawSwitch(const QStyleOption* option, QPainter* painter) const {
    const bool on = option->state & State_On;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    const qreal inset = on ? 2 : 4;
    const qreal thumb = radius - inset;
    const QPointF centre(on ? box.right() - radius : box.left() + radius, box.center().y());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(on ? colors_.accent : colors_.line, 1));
    painter->setBrush(on ? colors_.accent : colors_.surface);
    painter->drawRoundedRect(box, radius, radius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? colors_.onAccent : colors_.textMuted);
    painter->drawEllipse(centre, thumb, thumb);
    painter->restore();
}

void StudioStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // Under a style sheet Qt passes palette and font down only when they change, so a child
    // made after the theme was installed would keep the application's: it takes its parent's
    // here, keeping what its own code set. Windows inherit neither, as without a style sheet.
    if (!widget->isWindow()) {
        widget->setPalette(widget->palette());
        widget->setFont(widget->font());
    }
    const TextStyle* label = nullptr;
    if (qobject_cast<QPushButton*>(widget))
        label = hasVariant(widget, "text") ? &components_.textButtonLabel : &components_.buttonLabel;
    else if (qobject_cast<QToolButton*>(widget) && hasVariant(widget, "chip"))
        label = &chipLabel_;
    else if (qobject_cast<QToolButton*>(widget) && hasVariant(widget, "segment"))
        label = &components_.buttonLabel;
    if (!label) return;
    if (widget->testAttribute(Qt::WA_SetFont) && !widget->property(styleFontProperty).toBool()) return;
    widget->setFont(label->font);  // unset attributes (the family) follow the parent's
    widget->setProperty(styleFontProperty, true);
}
