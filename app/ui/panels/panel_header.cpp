/*
 * Builds a panel's heading from a title that takes the spare width and wraps, and a reset button
 * that exists only when a non-empty callback is given.
 */
#include "app/ui/panels/panel_header.h"

#include <QHBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kTitleSize = 18;
constexpr qreal kResetSize = 20;

}  // namespace

PanelHeader::PanelHeader(const QString& title, std::function<void()> reset, QWidget* parent) : QWidget(parent) {
    setObjectName("panel-header");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 8);
    row->setSpacing(8);
    auto* titleLabel = new ThemedLabel(&TextTheme::titleMedium, this);
    titleLabel->pixelSize(kTitleSize);
    titleLabel->setObjectName("panel-title");
    titleLabel->setWordWrap(true);
    titleLabel->setText(title);
    row->addWidget(titleLabel, 1);
    if (reset) {
        auto* button = new IconButton(Icon::restartAlt, kResetSize, this);
        button->setObjectName("panel-reset");
        button->setToolTip(l10n::tr("Reset this tool"));
        button->setAccessibleName(button->toolTip());
        // Tab still reaches the button, but a mouse click does not move keyboard focus to it.
        button->setFocusPolicy(Qt::TabFocus);
        // The callback was tested above, before this move empties it; with the header as context,
        // the connection ends when the header is destroyed.
        connect(button, &QAbstractButton::clicked, this, std::move(reset));
        row->addWidget(button);
    }
}
