#pragma once

#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "app/models/photo.h"
#include "app/models/quality_issue.h"
#include "app/ui/theme/icons.h"

class AppController;
class Library;
class ThumbnailDecodes;

// What the row after a card's file name shows, left to right: the held badge (with the
// issues that hold the photo back), the Drive state, the marked flag and the edited mark.
struct CardBadges {
    std::vector<QualityIssue> held;
    std::optional<Icon> drive;
    bool marked = false;
    // Its adjustments differ from the neutral edit; erased pixels alone do not count.
    bool edited = false;

    static CardBadges of(AppController& app, const Photo& photo);
};

// Paints one photo card of the projects grid in a cell of the grid: the picture cropped to
// fill its upper part, the file name with the badges, and the rating line; the selected
// photo's card is framed in the accent. A tap on the held badge opens the photo's reasons, a
// tap elsewhere on the card selects the photo.
class ProjectCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Between two cards, both ways; each cell holds half of it round its card.
    static constexpr int kGap = 12;
    static constexpr int kMaxWidth = 180;
    static constexpr double kAspect = 0.82;

    // `openHeld` is called with the photo whose held badge was tapped.
    ProjectCardDelegate(AppController& app, ThumbnailDecodes& decodes, std::function<void(PhotoPtr)> openHeld,
                        QObject* parent = nullptr);

    void setCardWidth(int width) { cardWidth_ = width; }
    int cardWidth() const { return cardWidth_; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The card within its cell at `cell`.
    QRect cardRect(const QRect& cell) const;
    // The held badge's circle on a card at `card`, for a photo with `badges`.
    static QRectF heldBadgeRect(const QRect& card, const CardBadges& badges);

private:
    struct Layout;
    static Layout _layout(const QRect& card, const CardBadges& badges);

    AppController& app_;
    Library& library_;
    ThumbnailDecodes& decodes_;
    std::function<void(PhotoPtr)> openHeld_;
    int cardWidth_ = kMaxWidth;
};
