/*
 * Turns Return and Enter on a button into a click, through an event filter that is the button's
 * child and dies with it.
 */
#include "app/ui/panels/enter_clicks.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

class EnterClicks : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        static_cast<QAbstractButton*>(watched)->click();
        // Consumes the key, so nothing else acts on it again.
        return true;
    }
};

}  // namespace

void clickOnEnter(QAbstractButton* button) { button->installEventFilter(new EnterClicks(button)); }
