#include "app/ui/panels/card_grid.h"

#include <QListView>
#include <QPointer>
#include <algorithm>
#include <qcoro/qcorotask.h>

#include "app/ui/thumbnail_cache.h"

void setUpCardGrid(QListView& view, int gap) {
    view.setViewMode(QListView::IconMode);
    view.setFlow(QListView::LeftToRight);
    view.setWrapping(true);
    view.setResizeMode(QListView::Adjust);
    view.setMovement(QListView::Static);
    view.setSpacing(gap);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that may appear would be kept free on the right of every row, so the two columns
    // would sit off centre.
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setMouseTracking(true);
    view.viewport()->setAutoFillBackground(false);
    view.viewport()->setCursor(Qt::PointingHandCursor);
}

int twoColumnCardWidth(const QListView& view, int gap) {
    // The view keeps `gap` around every card. One pixel to spare: the view wraps a row that
    // would end exactly at its edge.
    return std::max(1, (view.viewport()->width() - 3 * gap - 1) / 2);
}

CardPreviews::CardPreviews(ThumbnailCache& cache, const char* what, QObject* parent)
    : QObject(parent), cache_(cache), what_(what) {}

void CardPreviews::setPhoto(const PhotoPtr& photo) {
    std::optional<std::filesystem::path> path;
    if (photo) path = photo->path();
    if (path && path == path_) return;
    path_ = std::move(path);
    decoded_.clear();
    requested_.clear();
}

std::string CardPreviews::_shownKey(const std::string& key) const { return path_->string() + '\n' + key; }

const CardPreviews::Decoded* CardPreviews::find(const std::string& key) const {
    if (!path_) return nullptr;
    const auto found = decoded_.find(_shownKey(key));
    return found == decoded_.end() ? nullptr : &found->second;
}

void CardPreviews::request(const std::string& key, const Adjustments& recipe) {
    if (!path_) return;
    std::string shown = _shownKey(key);
    if (decoded_.count(shown) || !requested_.insert(shown).second) return;
    QFuture<ThumbnailCache::Jpeg> rendering = cache_.get(path_->string(), key, recipe);
    [](QPointer<CardPreviews> previews, std::string shown, QFuture<ThumbnailCache::Jpeg> rendering) -> QCoro::Task<> {
        try {
            auto waiting = ThumbnailCache::settled(std::move(rendering));
            const std::optional<ThumbnailCache::Jpeg> jpeg = co_await waiting;
            // Asked for another photo since: the render is not this photo's.
            if (!jpeg || !previews || !previews->requested_.count(shown)) co_return;
            Decoded& decoded = previews->decoded_[shown];
            decoded.image = QImage::fromData(jpeg->data(), int(jpeg->size()), "JPG");
            decoded.shown.start();
            emit previews->landed();
        } catch (const std::exception& error) {
            // The card stays plain; it asks again when it is built or painted again.
            if (!previews) co_return;
            qWarning("[studio] %s: %s", previews->what_, error.what());
            previews->requested_.erase(shown);
        }
    }(this, std::move(shown), std::move(rendering));
}
