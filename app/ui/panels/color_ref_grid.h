#pragma once

#include <QListView>
#include <functional>
#include <vector>

#include "app/models/photo.h"
#include "app/services/looks/color_ref.h"

class CardPreviews;
class ThumbnailCache;
class ColorRefModel;

// The colour references as cards, two square ones a row: each shows the selected photo
// matched to its reference, and the one the photo is matched to is marked. A click, Space or
// Enter applies a card's reference; an own reference's delete button removes it.
class ColorRefGrid : public QListView {
    Q_OBJECT

public:
    using Apply = std::function<void(const ColorRef&)>;
    using Remove = std::function<void(const QString& id)>;

    ColorRefGrid(ThumbnailCache& previews, Apply apply, Remove remove, QWidget* parent = nullptr);

    // `own`: the operator's references, which can be deleted.
    void setReferences(std::vector<ColorRef> references, bool own);
    // The photo the cards preview and mark; none shows plain cards.
    void setPhoto(PhotoPtr photo);
    // The photo's edit changed: the mark follows it.
    void refresh();

    // The decoded preview of a card, or a null image while it renders (or failed).
    QImage preview(int row) const;
    const ColorRef& reference(int row) const;
    bool isMarked(int row) const;
    // The side of one card.
    int cardSide() const { return side_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _layOut();
    void _requestPreviews();
    void _placeDeleteButtons();
    void _markSelection();

    CardPreviews* previews_;
    Apply apply_;
    Remove remove_;
    ColorRefModel* model_;
    PhotoPtr photo_;
    bool own_ = false;
    int side_ = 0;
};
