#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The content of a panel body that scrolls up and down: the widget its parts go in and the
// column laying them out with the panels' margins.
struct PanelColumn {
    QWidget* body;
    QVBoxLayout* column;
};

// Makes `panel` a frameless vertical scroller named `name` whose panel background shows
// through, and answers the content it is to show once filled (`panel->setWidget(body)`).
PanelColumn makePanelColumn(QScrollArea* panel, const char* name);
