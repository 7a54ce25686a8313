/*
 * Holds the table that maps key presses to actions on the studio window and looks a press up in
 * it. bindings builds the table on first use; bindingFor turns away presses that belong elsewhere,
 * then returns the entry whose key and modifiers both match. The lookup runs nothing itself: the
 * action is left to the caller, who passes it the page.
 */
#include "app/ui/studio/studio_keys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>
#include <vector>

#include "app/services/app_controller.h"
#include "app/ui/studio/export_dialog.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/settings_dialog.h"

namespace studio_keys {

namespace {

// Each Ctrl+= or Ctrl+- zooms by this factor.
constexpr double kZoomStep = 1.5;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// Qt reports the Command key as ControlModifier on macOS, so these entries match the ⌘ signs in
// the shortcuts dialog.
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
// The modifiers that take part in the comparison; other flags, such as GroupSwitchModifier, are
// masked off before it.
constexpr Qt::KeyboardModifiers kBound = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool textFieldHasFocus() {
    const QWidget* focus = QApplication::focusWidget();
    // With no focused widget the casts yield null and the answer is false. A combo box counts when
    // its text can be typed.
    if (const auto* combo = qobject_cast<const QComboBox*>(focus)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

}  // namespace

// The window's own steps (`_step`, `_withPhoto`) are open to this function alone.
std::span<const Binding> bindings() {
    // Built once and unchanged afterwards, so the returned span and pointers to its entries stay
    // valid while the program runs.
    static const std::vector<Binding> table = [] {
        // Adapts an action on a photo to one on the window, leaving it to _withPhoto to supply the
        // photo. It takes a plain function pointer, so a lambda with captures does not fit; the
        // star bindings below call _withPhoto themselves for that reason.
        const auto onPhoto = [](void (*action)(AppController& app, const PhotoPtr& photo)) {
            return [action](HomePage& page) {
                page._withPhoto([&](const PhotoPtr& photo) { action(page.app(), photo); });
            };
        };
        std::vector<Binding> made = {
            {Qt::Key_Left, kNone, [](HomePage& page) { page._step(-1); }},
            {Qt::Key_Right, kNone, [](HomePage& page) { page._step(+1); }},
            {Qt::Key_C, kNone, [](HomePage& page) { page.setCompare(!page.compare()); }},
            {Qt::Key_Backslash, kNone, [](HomePage& page) { page.setShowOriginal(!page.showOriginal()); }},
            {Qt::Key_F, kNone, [](HomePage& page) { page.setZoom(1); }},
            {Qt::Key_M, kNone, onPhoto([](AppController& app, const PhotoPtr& photo) { app.library().toggleMark(*photo); })},
            {Qt::Key_H, kNone, [](HomePage& page) { page.setShowHistogram(!page.showHistogram()); }},
            {Qt::Key_X, kNone, onPhoto([](AppController& app, const PhotoPtr& photo) { app.mirror({photo}); })},
            {Qt::Key_Space, kNone, [](HomePage& page) { page.shoot(); }},
            {Qt::Key_Z, kCtrl, onPhoto([](AppController& app, const PhotoPtr& photo) { app.library().undo(*photo); })},
            {Qt::Key_Z, kCtrl | Qt::ShiftModifier,
             onPhoto([](AppController& app, const PhotoPtr& photo) { app.library().redo(*photo); })},
            {Qt::Key_Equal, kCtrl, [](HomePage& page) { page.setZoom(page.zoomScale() * kZoomStep); }},
            {Qt::Key_Minus, kCtrl, [](HomePage& page) { page.setZoom(page.zoomScale() / kZoomStep); }},
            {Qt::Key_Comma, kCtrl, [](HomePage& page) { showSettingsDialog(&page, page.app()); }},
            {Qt::Key_E, kCtrl, [](HomePage& page) { showExportDialog(&page, page.app()); }},
            // The present rating again clears it: so 0 clears whatever the photo has.
            {Qt::Key_0, kNone, onPhoto([](AppController& app, const PhotoPtr& photo) {
                 app.library().setRating(*photo, photo->rating());
             })},
        };
        for (int stars = 1; stars <= 5; ++stars) {
            // Qt's digit keys are consecutive: Key_0 + 3 is Key_3. `stars` is captured by value
            // because the action outlives the loop.
            made.push_back({Qt::Key(Qt::Key_0 + stars), kNone, [stars](HomePage& page) {
                                page._withPhoto(
                                    [&](const PhotoPtr& photo) { page.app().library().setRating(*photo, stars); });
                            }});
        }
        return made;
    }();
    return table;
}

const Binding* bindingFor(const QKeyEvent& event) {
    if (event.modifiers() & Qt::KeypadModifier) return nullptr;
    if (textFieldHasFocus()) return nullptr;
    const Qt::KeyboardModifiers modifiers = event.modifiers() & kBound;
    const std::span<const Binding> table = bindings();
    const auto found = std::find_if(table.begin(), table.end(), [&](const Binding& binding) {
        // Equality, not a subset test: Ctrl+Shift+Z skips the undo entry and reaches redo.
        return binding.key == event.key() && binding.modifiers == modifiers;
    });
    return found == table.end() ? nullptr : &*found;
}

}  // namespace studio_keys
