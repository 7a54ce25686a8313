#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <vector>

#include "app/models/photo.h"

class AppController;
class FilmstripModel;
class ProjectCardDelegate;
class QLabel;
class QListView;
class QPushButton;
class QToolButton;
class ThemedLabel;
class ThumbnailDecodes;

// The "All Projects" page: the working folder's name and counts, the chip that narrows the
// grid to the photos held back from Drive, "Open another folder…", and the photos as cards
// (only those scrolled into view are painted and decoded). A click on a card selects its
// photo, a double click opens it. Of its own it keeps only whether the chip is on.
class ProjectsGrid : public QWidget {
    Q_OBJECT

public:
    // `openPhoto` is called with the path of the card double-clicked.
    ProjectsGrid(AppController& app, std::function<void(const std::filesystem::path&)> openPhoto,
                 QWidget* parent = nullptr);

    // Reads the library and the held-back photos again.
    void refresh();
    // Only the photos the quality filter holds back; off whenever none is held back.
    bool heldOnly() const { return heldOnly_; }
    void setHeldOnly(bool on);
    QListView* list() const { return list_; }
    ProjectCardDelegate* delegate() const { return delegate_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // The photos the cards show, in the library's visible order.
    std::vector<PhotoPtr> _shown() const;
    void _retranslate();

    AppController& app_;
    bool heldOnly_ = false;
    ThumbnailDecodes* decodes_;
    FilmstripModel* model_;
    ProjectCardDelegate* delegate_;
    ThemedLabel* folderName_;
    ThemedLabel* counts_;
    QToolButton* heldChip_;
    QPushButton* openFolder_;
    QListView* list_;
    ThemedLabel* hint_;
};
