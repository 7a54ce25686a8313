/*
 * Draws the round mark of a held photo and words the reasons for it. The drawing and the wording
 * are free functions that need no widget, so a delegate can paint the same mark inside a list;
 * HeldBadge wraps them in a button with a larger tap area and an accessible name.
 */
#include "app/ui/studio/held_badge.h"

#include <QEvent>
#include <QPainter>
#include <QStringList>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace held_badge {

// Two issues labelled "Blurred" and "Too dark" would give "Not uploaded: blurred, too dark".
QString label(const std::vector<QualityIssue>& issues) {
    QStringList reasons;
    for (QualityIssue issue : issues) reasons << ::label(issue).toLower();
    return l10n::tr(QStringLiteral("Not uploaded: {reasons}"), {{"reasons", reasons.join(QStringLiteral(", "))}});
}

void paint(QPainter& painter, const QRectF& circle, const StudioColors& colors) {
    // The painter belongs to the caller, so its pen, brush, font and hints are put back at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.warning);
    painter.drawEllipse(circle);
    QFont glyph = iconFont(12, true);
    glyph.setBold(true);
    painter.setFont(glyph);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, iconText(Icon::priorityHigh));
    painter.restore();
}

}  // namespace held_badge

HeldBadge::HeldBadge(std::vector<QualityIssue> issues, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), issues_(std::move(issues)) {
    setObjectName("held-badge");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(held_badge::label(issues_));
    // The action is moved into the connection and called without a check, so it must not be empty.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(onTap)] { action(); });
}

QSize HeldBadge::sizeHint() const {
    // With a side of 15 and a margin of 3 this is 15 + 2 * 3 = 21 pixels; ceil keeps a fractional
    // size from being cut.
    const int side = int(std::ceil(held_badge::kSide + 2 * held_badge::kTapMargin));
    return {side, side};
}

void HeldBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The circle keeps its diameter in the middle of the widget, whatever size a layout gives it.
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = held_badge::kSide / 2;
    held_badge::paint(painter, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                      StudioTheme::colors(this));
}

void HeldBadge::changeEvent(QEvent* event) {
    // The name is a translated text fixed when it was set, so it is made again in the new
    // language.
    if (event->type() == QEvent::LanguageChange) setAccessibleName(held_badge::label(issues_));
    QAbstractButton::changeEvent(event);
}
