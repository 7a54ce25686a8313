#pragma once

#include <QPointer>

#include "app/ui/studio/top_bar/eliding_button.h"
#include "app/ui/studio/top_bar/progress_panel.h"

class AppController;
class Spinner;

// The export's progress, opening a panel with its failure and the export folder: while an
// export runs a ring of the photos done and "{done}/{total}", else the progress icon and
// "Progress", the label cut down to the ring or icon when the bar is short. A press opens the
// panel, or closes the open one.
class ProgressButton : public ElidingButton {
    Q_OBJECT

public:
    explicit ProgressButton(AppController& app, QWidget* parent = nullptr);

    // The open panel, or none.
    ProgressPanel* panel() const { return panel_ && panel_->isVisible() ? panel_.data() : nullptr; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _toggle();

    AppController& app_;
    Spinner* ring_;
    QPointer<ProgressPanel> panel_;
};
