#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/models/photo.h"
#include "app/services/looks/preset.h"

class CardPreviews;
class IconButton;
class LookModel;
class ThumbnailCache;

// The looks as cards, two a row, each previewing the selected photo under its look; the first
// card is the photo without a look ("Original"). The card of the photo's look is marked, the
// look for new shots carries a badge, and an own look's card offers a delete button while
// hovered. A click, Space or Enter applies a card; Delete removes a focused own look.
class LookGrid : public QListView {
    Q_OBJECT

public:
    // `look` is none for "Original".
    using Apply = std::function<void(const Preset* look)>;
    using Remove = std::function<void(const QString& id)>;

    LookGrid(ThumbnailCache& previews, Apply apply, Remove remove, QWidget* parent = nullptr);

    // New looks in place: the scroll position and the hovered card stay.
    void setLooks(std::vector<Preset> looks);
    void setPhoto(PhotoPtr photo);
    // The look whose card carries the "Auto" badge; none: no badge.
    void setAutoLook(std::optional<QString> id);
    // The photo's edit changed: the mark and the previews follow it.
    void refresh();

    // None for "Original" (row 0).
    const Preset* look(int row) const;
    QString cardName(int row) const;
    bool isMarked(int row) const;
    bool isHovered(int row) const;
    bool showsAutoBadge(int row) const;
    bool isOwn(int row) const;
    // The decoded preview of a card, asked from the cache the first time the card needs it;
    // a null image while it renders (or when it failed).
    QImage preview(int row);
    // How far a card's preview has faded in over its placeholder, from 0 to 1.
    qreal previewOpacity(int row) const;
    struct Border {
        QColor color;
        qreal width;
    };
    // The border a card shows now: it moves to `target` over a short while whenever that
    // changes, and starts at the first one asked for.
    Border border(int row, Border target);
    // A preview fading in or a border moving.
    bool isAnimating() const { return animating_.isActive(); }
    QSize cardSize() const { return card_; }
    IconButton* deleteButton() const { return delete_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The hovered card's key: the look's id, a null text for "Original".
    using CardKey = std::optional<QString>;

    CardKey _keyOf(int row) const;
    int _rowOf(const CardKey& key) const;
    void _setHovered(CardKey key);
    void _layOut();
    void _placeDeleteButton();
    void _markSelection();
    // Repaints while a preview fades in or a border moves.
    void _animate();
    void _stepAnimation();

    CardPreviews* previews_;
    Apply apply_;
    Remove remove_;
    LookModel* model_;
    PhotoPtr photo_;
    std::optional<QString> autoLook_;
    CardKey hovered_;
    QSize card_;
    IconButton* delete_;
    QTimer pressAndHold_;
    int pressedRow_ = -1;
    // A long press flips the hover instead of applying the card.
    bool heldDown_ = false;
    struct BorderChange {
        Border from;
        Border to;
        // Invalid: never changed.
        QElapsedTimer started;
    };
    std::map<CardKey, BorderChange> borders_;
    QTimer animating_;
};
