/*
 * Lays out a fixed-height bar with the brand at the left and the caller's action widgets at the
 * right, and paints a line along its bottom edge.
 */
#include "app/ui/start/start_top_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/ui/brand/orvela_lockup.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kHeight = 56;
constexpr int kMargin = 16;
constexpr int kSpacing = 8;
constexpr qreal kLockupSize = 26;

}  // namespace

StartTopBar::StartTopBar(const std::vector<QWidget*>& actions, QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // The 1 at the bottom keeps the widgets off the line paintEvent() draws there.
    row->setContentsMargins(kMargin, 0, kMargin, 1);
    row->setSpacing(kSpacing);
    // Without a colour of its own the lockup takes the theme's text colour as it paints.
    row->addWidget(new OrvelaLockup(kLockupSize, std::nullopt));
    row->addStretch(1);
    // Adding them to the layout makes the bar their parent, so it deletes them.
    for (QWidget* action : actions) row->addWidget(action);
}

void StartTopBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), StudioTheme::colors(this).line);
}
