#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "app/models/adjustments.h"
#include "app/models/photo.h"

class QListView;
class ThumbnailCache;

// What the panels' grids of cards share: two columns of cards in an icon-mode list, each card
// previewing the selected photo under its own recipe.

// Lays `view` out as cards `gap` apart that wrap into rows and stay where they are; no scroll
// bar takes room from the columns (the wheel and the arrow keys scroll the cards).
void setUpCardGrid(QListView& view, int gap);

// The width of a card when two columns of them, `gap` apart, fill the view's viewport.
int twoColumnCardWidth(const QListView& view, int gap);

// The decoded previews of one photo's cards, each asked from the thumbnail cache once. They are
// kept by the photo's path and the card's cache key, so that a render of the previous photo
// ending late is never taken for the next photo's.
class CardPreviews : public QObject {
    Q_OBJECT
public:
    struct Decoded {
        QImage image;
        // Since the preview came: its fade-in.
        QElapsedTimer shown;
    };

    // `what` names the previews in the log when a render fails.
    CardPreviews(ThumbnailCache& cache, const char* what, QObject* parent);

    // Previews of another picture than the last photo's are forgotten, asked or decoded.
    void setPhoto(const PhotoPtr& photo);
    // The preview of the photo under `key`, or none before it has come (or after it failed).
    const Decoded* find(const std::string& key) const;
    // Asks the cache for the photo's preview under `key`, rendered with `recipe`, unless it has
    // been asked already. A failed render is asked again at the next request.
    void request(const std::string& key, const Adjustments& recipe);
    const std::unordered_map<std::string, Decoded>& decoded() const { return decoded_; }

signals:
    // A preview came and is decoded.
    void landed();

private:
    std::string _shownKey(const std::string& key) const;

    ThumbnailCache& cache_;
    const char* what_;
    std::optional<std::filesystem::path> path_;
    std::unordered_map<std::string, Decoded> decoded_;
    std::unordered_set<std::string> requested_;
};
