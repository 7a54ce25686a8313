#include "app/services/kiosk_window/kiosk_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

constexpr Qt::KeyboardModifiers kBindingModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

bool isTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

}  // namespace

KioskKeys::KioskKeys(std::vector<Binding> bindings, QWidget* child, PageOnTop pageOnTop, QWidget* parent)
    : QWidget(parent), bindings_(std::move(bindings)), pageOnTop_(std::move(pageOnTop)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

void KioskKeys::showEvent(QShowEvent* event) {
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void KioskKeys::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool KioskKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const Binding* binding = _bindingFor(watched, static_cast<const QKeyEvent&>(*event));
    if (!binding) return false;
    binding->second();
    return true;
}

const KioskKeys::Binding* KioskKeys::_bindingFor(QObject* watched, const QKeyEvent& key) const {
    if (key.isAutoRepeat()) return nullptr;
    // The same press reaches the window and then each widget up from the focused one.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    const auto* handle = qobject_cast<const QWindow*>(watched);
    if (widget ? widget->window() != window() : !handle || handle != window()->windowHandle()) return nullptr;
    if (!_onTop()) return nullptr;
    const Qt::KeyboardModifiers pressed = key.modifiers() & kBindingModifiers;
    const auto match = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& binding) {
        return binding.first.key() == key.key() && binding.first.keyboardModifiers() == pressed;
    });
    if (match == bindings_.end()) return nullptr;
    if (key.key() != Qt::Key_Escape && isTextField(QApplication::focusWidget())) return nullptr;
    return &*match;
}

bool KioskKeys::_onTop() const {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    const QWidget* top = pageOnTop_ ? pageOnTop_() : nullptr;
    return !top || top == this || top->isAncestorOf(this);
}
