#include "app/ui/navigator.h"

Navigator::Navigator(const QString& rootName, QWidget* root, QWidget* parent)
    : QStackedWidget(parent), names_{rootName} {
    addWidget(root);
}

Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* above = widget ? widget->parentWidget() : nullptr; above; above = above->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(above)) return navigator;
    return nullptr;
}

void Navigator::push(const QString& name, QWidget* page) {
    names_.push_back(name);
    setCurrentIndex(addWidget(page));
    page->setFocus();
}

void Navigator::pop() {
    if (names_.size() < 2) return;
    QWidget* top = widget(count() - 1);
    names_.pop_back();
    removeWidget(top);
    setCurrentIndex(count() - 1);
    top->deleteLater();
}
