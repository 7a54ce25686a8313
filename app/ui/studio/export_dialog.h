#pragma once

#include <QDialog>
#include <qcoro/qcorotask.h>

class AppController;
class ExportPanel;

// The studio window's "Export" dialog: its header over the export panel, which does all the
// dialog does. An export started here runs on when the dialog closes.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 600;

    ExportDialog(AppController& app, QWidget* window);

    ExportPanel* panel() const { return panel_; }

private:
    ExportPanel* panel_;
};

// Opens the dialog as the modal route "export" of the navigator holding `parent` (a plain
// modal dialog without one), over `parent`'s window; completes when it closes.
QCoro::Task<> showExportDialog(QWidget* parent, AppController& app);
