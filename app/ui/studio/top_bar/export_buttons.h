#pragma once

#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/top_bar/eliding_button.h"

class AppController;
class Spinner;

// Both top bars open the Export dialog over `page` (the studio window's page).

// The wide bar's filled "Export" button with the export icon; its label gives way first when
// the bar is short.
class ExportButton : public ElidingButton {
    Q_OBJECT
public:
    ExportButton(AppController& app, QWidget* page, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _show();
};

// The compact bar's Export: while an export runs, a ring of the photos done in place of the
// export icon (turning while the total is not known).
class CompactExportButton : public IconButton {
    Q_OBJECT
public:
    CompactExportButton(AppController& app, QWidget* page, QWidget* parent = nullptr);

    const Spinner* ring() const { return ring_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refresh();

    AppController& app_;
    Spinner* ring_;
};
