#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

#include "app/services/update/app_update.h"

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class Spinner;
class UpdateCheck;

// Opens an address in the system's web browser; throws with the reason when it cannot.
using OpenAction = std::function<void(const QUrl&)>;

// A version's picture, notes and actions: in what's-new mode the note of the version just
// installed with "Got it", else the offer with "Not now" and the action of the update's
// stage, which follows the check while the dialog is open.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 560;
    static constexpr int maxHeight = 720;
    static constexpr int windowMargin = 32;

    UpdateDialog(UpdateCheck& updates, AppUpdate update, bool whatsNew, OpenAction open, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void _refresh();
    void _fit();

    UpdateCheck& updates_;
    const AppUpdate update_;
    const bool whatsNew_;
    const OpenAction open_;
    QWidget* body_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QPushButton* install_ = nullptr;
    Spinner* installSpinner_ = nullptr;
    QPushButton* downloading_ = nullptr;
    Spinner* downloadProgress_ = nullptr;
    QPushButton* download_ = nullptr;
};

// Opens the dialog as a modal route of the navigator above `context` (a plain modal dialog
// without one); finishes when the dialog has closed.
QCoro::Task<> showUpdateDialog(QWidget* context, UpdateCheck& updates, AppUpdate update, OpenAction open = {},
                               bool whatsNew = false);
