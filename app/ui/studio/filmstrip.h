#pragma once

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "app/models/photo.h"
#include "app/ui/studio/studio_state.h"

class AppController;
class IconButton;
class Library;
class QLabel;
class ThumbnailDecodes;

// Photos in the order given, for the filmstrip's and the projects grid's lists.
class FilmstripModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setPhotos(std::vector<PhotoPtr> photos);
    const PhotoPtr& photo(int row) const { return photos_[std::size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<PhotoPtr> photos_;
};

// Paints one photo thumbnail: the picture cropped to fill, the selection frame, the number,
// the held, Drive, marked and edited badges, the stars and the batch check box.
class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Between two thumbnails.
    static constexpr int kGap = 8;

    // `openHeld` is called with the photo whose held badge was tapped.
    ThumbnailDelegate(AppController& app, ThumbnailDecodes& decodes, std::function<void(PhotoPtr)> openHeld,
                      QObject* parent = nullptr);

    void setWidth(int width) { width_ = width; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The check box's square within a tile at `tile`.
    QRectF checkBoxRect(const QRect& tile) const;
    // The held badge's circle within a tile at `tile`, first in the badge row.
    static QRectF heldBadgeRect(const QRect& tile);

private:
    bool compact() const { return width_ < 80; }

    AppController& app_;
    Library& library_;
    ThumbnailDecodes& decodes_;
    std::function<void(PhotoPtr)> openHeld_;
    int width_ = 104;
};

// The row under the canvas: the import tile, then the visible photos as thumbnails (only
// those scrolled into view are painted), or a line when the filter leaves none.
class Filmstrip : public QFrame {
    Q_OBJECT

public:
    Filmstrip(AppController& app, std::function<void()> importAction, QWidget* parent = nullptr);

    // Reads the library again at the size and layout given.
    void refresh(FilmstripSize size, bool compact);
    QListView* list() const { return list_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    Library& library_;
    ThumbnailDecodes* decodes_;
    FilmstripModel* model_;
    ThumbnailDelegate* delegate_;
    IconButton* importTile_;
    QListView* list_;
    QLabel* noMatch_;
};
