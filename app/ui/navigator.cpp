/*
 * Keeps one history of named routes for two kinds of entry: pages, which are widgets of the stack,
 * and popups, which are dialogs listed in `popups_`. Page routes run in the order of the stacked
 * widgets and popup routes in the order of `popups_`; every change must keep both pairs in step.
 * The root route is there from construction and is never taken off, so `routes_.back()` is always
 * valid.
 */
#include "app/ui/navigator.h"

#include <QDialog>
#include <algorithm>

Navigator::Navigator(const QString& rootName, QWidget* root, QWidget* parent)
    : QStackedWidget(parent), routes_{{rootName, false}} {
    addWidget(root);
}

// The search begins at the parent, so a navigator passed in finds the one around it, not itself.
Navigator* Navigator::of(const QWidget* widget) {
    for (QWidget* above = widget ? widget->parentWidget() : nullptr; above; above = above->parentWidget())
        if (auto* navigator = qobject_cast<Navigator*>(above)) return navigator;
    return nullptr;
}

void Navigator::push(const QString& name, QWidget* page) {
    routes_.push_back({name, false});
    setCurrentIndex(addWidget(page));
    page->setFocus();
    if (observer_) observer_->didPush(routes_.back());
}

// A held page refuses `pop` and stops `popToRoot`; `remove` with the page itself still takes it
// off.
void Navigator::pushHeld(const QString& name, QWidget* page) {
    push(name, page);
    routes_.back().held = true;
}

void Navigator::pop() {
    // A dialog on top closes through its own finish.
    if (count() < 2 || routes_.back().popup || routes_.back().held) return;
    remove(widget(count() - 1));
}

void Navigator::remove(QWidget* page) {
    // Only the topmost page can go, and only with no popup above it; any other request is ignored.
    if (count() < 2 || routes_.back().popup || widget(count() - 1) != page) return;
    const Route popped = routes_.back();
    routes_.pop_back();
    removeWidget(page);
    setCurrentIndex(count() - 1);
    // Deletion waits for the event loop, so a page may ask for its own removal from one of its
    // handlers.
    page->deleteLater();
    if (observer_) observer_->didPop(popped, &routes_.back());
}

void Navigator::showPopup(const QString& name, QDialog* dialog) {
    routes_.push_back({name, true});
    popups_.push_back(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Connected before the dialog opens, so even an immediate finish takes its route away.
    connect(dialog, &QDialog::finished, this, [this, dialog] { _closed(dialog); });
    if (observer_) observer_->didPush(routes_.back());
    dialog->open();
}

void Navigator::popToRoot() {
    while (routes_.size() > 1) {
        // Whatever lay above the held page is already gone by now; the held page and all below it
        // stay.
        if (routes_.back().held) return;
        if (!routes_.back().popup) {
            pop();
            continue;
        }
        // The last popup is the topmost one; its finish takes its route away.
        QDialog* dialog = popups_.back();
        dialog->done(QDialog::Rejected);
        // Normally `done` has already led to `_closed` through the signal. If the dialog is still
        // listed, its route is taken off here, or the loop would not end.
        if (!popups_.empty() && popups_.back() == dialog) _closed(dialog);
    }
}

void Navigator::_closed(QDialog* dialog) {
    // Popups close in any order; each holds its place among the routes.
    std::size_t index = 0;
    std::size_t seen = 0;
    const auto at = std::find(popups_.begin(), popups_.end(), dialog);
    // A dialog already taken off is ignored, so a second report of its closing does no harm.
    if (at == popups_.end()) return;
    const auto popupNumber = static_cast<std::size_t>(at - popups_.begin());
    // Finds the route by counting popups. With root, popup A, a page and popup B, dialog B is
    // number 1 and its route is at index 3.
    for (; index < routes_.size(); ++index)
        if (routes_[index].popup && seen++ == popupNumber) break;
    popups_.erase(at);
    const Route closed = routes_[index];
    const bool wasTop = index + 1 == routes_.size();
    routes_.erase(routes_.begin() + static_cast<std::ptrdiff_t>(index));
    // The observer hears only of a popup that was on top. Closing A from underneath B changes the
    // history silently, as the visible route stays the same.
    if (observer_ && wasTop) observer_->didPop(closed, &routes_.back());
}
