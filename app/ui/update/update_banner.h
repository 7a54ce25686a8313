#pragma once

#include <QWidget>

#include "app/ui/update/update_dialog.h"

class GlyphLabel;
class IconButton;
class QLabel;
class QProgressBar;
class QPushButton;
class Spinner;
class ThemedLabel;
class UpdateCheck;

// The thin bar over a screen that offers a newer version and follows its download and
// install; it takes no space while there is nothing to offer. Once after an update it opens
// the what's-new note of the version that runs.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    // `open` opens the download's address in the browser; by default the system's.
    explicit UpdateBanner(UpdateCheck& updates, OpenAction open = {}, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void _refresh();
    void _showWhatsNew();
    void _download();

    UpdateCheck& updates_;
    const OpenAction open_;
    bool shownOnce_ = false;
    QWidget* bar_;
    ThemedLabel* status_;
    QProgressBar* progress_;
    QPushButton* details_;
    QPushButton* install_;
    QPushButton* download_;
    Spinner* spinner_;
    IconButton* close_;
};
