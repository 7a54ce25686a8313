#pragma once

#include <QWidget>
#include <functional>

// The title row of a tool panel, with a button that resets the panel's edits when the window
// gives a reset action.
class PanelHeader : public QWidget {
    Q_OBJECT
public:
    // `title` is already in the interface language; no reset action: no button.
    PanelHeader(const QString& title, std::function<void()> reset = {}, QWidget* parent = nullptr);
};
