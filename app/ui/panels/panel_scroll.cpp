/*
 * Sets up a caller's scroll area and makes the column for its content, leaving the caller to fill
 * it and attach it.
 */
#include "app/ui/panels/panel_scroll.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSideSpace = 16;
constexpr int kTopSpace = 4;

}  // namespace

PanelColumn makePanelColumn(QScrollArea* panel, const char* name) {
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setWidgetResizable(true);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->viewport()->setAutoFillBackground(false);
    // Has no parent yet: it belongs to the caller until `setWidget` hands it to the scroll area.
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSideSpace, kTopSpace, kSideSpace, kSideSpace);
    column->setSpacing(0);
    return {body, column};
}
