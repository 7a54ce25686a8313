#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

// A titled group of controls in an editing panel, with an optional action button at the right
// end of the title row; the controls are stretched to the full width.
class PanelSection : public QWidget {
    Q_OBJECT

public:
    // `action` (the section takes it) is shown beside the title; the title comes translated.
    explicit PanelSection(const QString& title, QWidget* action = nullptr, QWidget* parent = nullptr);

    void add(QWidget* child);
    void setTitle(const QString& title);

private:
    QLabel* title_;
    QVBoxLayout* children_;
};

// A section titled by the translation of `english`, in the language of the moment.
PanelSection* translatedSection(const char* english, QWidget* action, QWidget* parent);
