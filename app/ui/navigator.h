#pragma once

#include <QStackedWidget>
#include <QString>
#include <vector>

// The routes of the window, one above the other: only the top one shows. The first route is
// the root screen; screens push theirs over it by name and pop back.
class Navigator : public QStackedWidget {
    Q_OBJECT
public:
    Navigator(const QString& rootName, QWidget* root, QWidget* parent = nullptr);

    // The navigator that holds `widget`, or none.
    static Navigator* of(const QWidget* widget);

    // Shows `page` over the current route, owned by the navigator from now on.
    void push(const QString& name, QWidget* page);
    // Removes the top route, unless it is the root, and shows the one below.
    void pop();

    const QString& currentName() const { return names_.back(); }

private:
    std::vector<QString> names_;
};
