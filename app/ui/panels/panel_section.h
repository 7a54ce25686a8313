#pragma once

#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class ThemedLabel;

// A titled group of a panel's controls, with an optional button (such as "Reset") at the
// right end of the title row.
class PanelSection : public QWidget {
    Q_OBJECT
public:
    PanelSection(const QString& title, QAbstractButton* action = nullptr, QWidget* parent = nullptr);

    // Adds a control under the title, stretched to the full width.
    void add(QWidget* child);
    void setTitle(const QString& title);

private:
    ThemedLabel* title_;
    QVBoxLayout* children_;
};
