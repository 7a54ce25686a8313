#pragma once

#include <QKeyCombination>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;

// The staff's keys on the guest screens: wraps the page's content and, while shown, catches
// the keys of its window before the focused control does. A key acts only on its press (not
// on a repeat or a release), only while the page is on top (no modal dialog or menu open, no
// other page pushed over it), and, while a text field has the focus, only when it is Escape;
// the first binding whose key and exact modifiers match runs, and the key goes no further.
class KioskKeys : public QWidget {
    Q_OBJECT
public:
    using Binding = std::pair<QKeyCombination, std::function<void()>>;
    // The page the window shows on top now; null when the window stacks no pages, and the
    // keys then count as the page's whenever no dialog or menu is open.
    using PageOnTop = std::function<const QWidget*()>;

    KioskKeys(std::vector<Binding> bindings, QWidget* child, PageOnTop pageOnTop, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The first binding for the key pressed; none when the press is not the page's.
    const Binding* _bindingFor(QObject* watched, const QKeyEvent& key) const;
    bool _onTop() const;

    std::vector<Binding> bindings_;
    PageOnTop pageOnTop_;
};
