/*
 * Wraps a body widget in a frameless modal dialog that scrolls vertically and sits on the bottom
 * edge of its parent window. The constructor only assembles the widgets; size and position are
 * computed on each show, and again through refit() while the sheet is visible. present() either
 * hands the sheet to a navigator or opens it directly.
 */
#include "app/ui/bottom_sheet.h"

#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/navigator.h"
#include "app/ui/theme/studio_theme.h"

BottomSheet::BottomSheet(QWidget* window, QWidget* body)
    : QDialog(window, Qt::Dialog | Qt::FramelessWindowHint), body_(body) {
    setModal(true);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAttribute(Qt::WA_StyledBackground);
    StudioTheme::setVariant(this, "sheet");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(body_);
    scroll_->viewport()->setAutoFillBackground(false);
    body_->setAutoFillBackground(false);
    layout->addWidget(scroll_);
}

void BottomSheet::present(QWidget* context, const QString& routeName, BottomSheet* sheet) {
    if (Navigator* navigator = Navigator::of(context)) {
        navigator->showPopup(routeName, sheet);
    } else {
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    }
}

void BottomSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    _place();
}

void BottomSheet::refit() {
    if (isVisible()) _place();
}

void BottomSheet::_place() {
    const QWidget* window = parentWidget();
    if (window == nullptr) return;
    const QRect area = window->geometry();
    const int width = std::min(kMaxWidth, area.width());
    // Measured with the theme's fonts in.
    body_->ensurePolished();
    // The body must carry a layout, because the height is asked of the layout. Activating it first
    // redoes an outdated arrangement, so a refit measures the changed content.
    QLayout* column = body_->layout();
    column->activate();
    const int wanted = column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->sizeHint().height();
    const int height = std::min(wanted, area.height());
    // The scroll area measures wrapped text at its narrowest and would scroll content that fits.
    scroll_->setVerticalScrollBarPolicy(wanted <= height ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // In a 1000 x 700 window a body wanting 500 gets 640 x 500, offset by 180 and 200; one wanting
    // 900 gets height 700 and scrolls.
    setGeometry(area.x() + (area.width() - width) / 2, area.y() + area.height() - height, width, height);
}
