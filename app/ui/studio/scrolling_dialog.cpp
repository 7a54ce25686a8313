/*
 * Builds the widget tree of a dialog whose whole body, title row included, sits in one vertical
 * scroll area, and hands back raw pointers to the parts the caller goes on to fill. Text and
 * behaviour are left to the caller: the title comes back empty and the close button unconnected.
 * The widgets are parented under the owner, so the returned struct owns nothing and must not be
 * used after the owner is gone.
 */
#include "app/ui/studio/scrolling_dialog.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kMargin = 24;
constexpr qreal kCloseIconSize = 22;
constexpr int kCloseSide = 36;
constexpr int kTitleGap = 16;

}  // namespace

ScrollingDialogColumn makeScrollingDialogColumn(QWidget* owner, const QString& closeName) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(owner);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The content is resized with the viewport, so wrapping labels break onto more lines instead
    // of asking for sideways scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new ThemedLabel(&TextTheme::titleLarge, content);
    header->addWidget(title, 1);
    auto* close = new IconButton(Icon::close, kCloseIconSize, content);
    close->setObjectName(closeName);
    close->setFixedSize(kCloseSide, kCloseSide);
    close->setCursor(Qt::PointingHandCursor);
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(kTitleGap);
    scroll->setWidget(content);
    return {scroll, content, column, title, close};
}
