#pragma once

#include <Qt>
#include <functional>
#include <span>

class HomePage;
class QKeyEvent;

// The studio window's keyboard bindings, in the order they are registered: a key of the main
// keyboard, exactly the Shift, Ctrl, Alt and Meta it needs, and what it does on the window at
// the moment of the press. A held key repeats its action.
namespace studio_keys {

struct Binding {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::function<void(HomePage& page)> action;
};

std::span<const Binding> bindings();

// The binding `event` fires, or none: the numeric keypad is not bound, a modifier more or
// less is another key, and a text field that has the focus keeps its keys.
const Binding* bindingFor(const QKeyEvent& event);

}  // namespace studio_keys
