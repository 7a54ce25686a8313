/*
 * Paints a filled circle with one centred piece of text. Fill, font and text colour are looked up
 * in the theme at every paint; only the text is stored.
 */
#include "app/ui/initial_badge.h"

#include <QPainter>

#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kRadius = 20;

}  // namespace

InitialBadge::InitialBadge(ColorRole fill, QString whenEmpty, QWidget* parent)
    : QWidget(parent), fill_(fill), whenEmpty_(std::move(whenEmpty)), initial_(whenEmpty_) {
    setFixedSize(2 * kRadius, 2 * kRadius);
}

void InitialBadge::setName(const QString& name) {
    initial_ = name.isEmpty() ? whenEmpty_ : name.left(1).toUpper();
    update();
}

void InitialBadge::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.*fill_);
    painter.drawEllipse(rect());
    QFont font = StudioTheme::of(this).text.titleMedium.font;
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.text);
    painter.drawText(rect(), Qt::AlignCenter, initial_);
}
