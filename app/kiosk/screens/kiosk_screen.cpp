/*
 * Swaps the screen's whole arrangement for a freshly built one, at once or through a queued call
 * that folds repeated requests into one, and carries the keyboard focus across by object name.
 */
#include "app/kiosk/screens/kiosk_screen.h"

#include <QEvent>
#include <QVBoxLayout>

#include "app/kiosk/screens/kiosk_elements.h"

KioskScreen::KioskScreen(QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

void KioskScreen::rebuild() {
    const QWidget* focused = layout_ ? layout_->focusWidget() : nullptr;
    const QString focusName = focused && focused->hasFocus() ? focused->objectName() : QString();
    rebuildQueued_ = false;
    // Deleting the old layout destroys the focused control with it, so its name was copied out
    // first. A control without an object name loses the focus here.
    delete layout_;
    layout_ = new KioskLayout([this] { return build(false); }, [this] { return build(true); }, this);
    layout()->addWidget(layout_);
    // The arrangement comes with the layout's first size: at once on a shown screen.
    layout_->setGeometry(rect());
    if (isVisible()) layout_->show();
    if (focusName.isEmpty()) return;
    if (auto* again = layout_->findChild<QWidget*>(focusName)) again->setFocus(Qt::TabFocusReason);
}

void KioskScreen::rebuildSoon() {
    if (rebuildQueued_) return;
    rebuildQueued_ = true;
    QMetaObject::invokeMethod(this, &KioskScreen::rebuild, Qt::QueuedConnection);
}

void KioskScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        if (layout_) rebuildSoon();
    }
    QWidget::changeEvent(event);
}
