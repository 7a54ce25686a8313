#pragma once

#include <QFrame>

class AppController;
class QLabel;
class QProgressBar;
class ThemedLabel;

// The export's progress under the top bar's progress button: the count of the running
// export, the last failure and the way to the export folder. A popup: a tap outside closes it.
class ProgressPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    // `anchor` is the button it drops from; notices go to its window.
    ProgressPanel(AppController& app, QWidget* anchor);

    // Right under the anchor, its right edges lined up, kept on the anchor's screen.
    void place();

private:
    void _refresh();
    void _fit();

    AppController& app_;
    QWidget* anchor_;
    QProgressBar* bar_;
    ThemedLabel* count_;
    ThemedLabel* failure_;
};

// Makes the export folder of the working folder (with its parents) and opens it in the
// desktop's file manager; a folder that cannot be made or opened is told in the snack bar
// of `anchor`'s window.
void openExportFolder(AppController& app, QWidget* anchor);
