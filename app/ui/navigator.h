#pragma once

#include <QStackedWidget>
#include <QString>
#include <vector>

class QDialog;

// One route of the navigator: a named screen, or a modal dialog shown over the screens.
struct Route {
    QString name;
    bool popup = false;
    // Refuses `pop`: only the page itself takes it away again (`remove`).
    bool held = false;
};

// Told of every route shown over another and of every route closed.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const Route& route) = 0;
    // `below` is the route shown again, none when the closed route was the last one.
    virtual void didPop(const Route& route, const Route* below) = 0;
};

// The routes of the window, one above the other: only the top one shows. The first route is
// the root screen; screens push theirs over it by name and pop back; modal dialogs are
// routes too while they are open.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    Navigator(const QString& rootName, QWidget* root, QWidget* parent = nullptr);

    // The navigator that holds `widget`, or none.
    static Navigator* of(const QWidget* widget);

    // The one observer, or none.
    void setObserver(NavigatorObserver* observer) { observer_ = observer; }

    // Shows `page` over the current route, owned by the navigator from now on.
    void push(const QString& name, QWidget* page);
    // Shows `page` as `push` does, on a route that `pop` and `popToRoot` leave in place.
    void pushHeld(const QString& name, QWidget* page);
    // Removes the top screen, unless it is the root or held, and shows the one below.
    void pop();
    // Removes `page`, which must be the top screen, held or not.
    void remove(QWidget* page);
    // Opens `dialog` modally as a route named `name` (may be empty) until it finishes; the
    // dialog is deleted after that.
    void showPopup(const QString& name, QDialog* dialog);
    // Finishes every dialog and removes every screen above the root, from the top down, so
    // the root shows; a held route stops it, with the dialogs above it finished.
    void popToRoot();

    const QString& currentName() const { return routes_.back().name; }
    const std::vector<Route>& routes() const { return routes_; }

private:
    void _closed(QDialog* dialog);

    std::vector<Route> routes_;
    std::vector<QDialog*> popups_;
    NavigatorObserver* observer_ = nullptr;
};
