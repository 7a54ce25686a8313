#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "app/models/photo.h"
#include "app/services/looks/preset.h"
#include "app/ui/thumbnail_cache.h"

class AppController;
class LookControls;
class LookGrid;
class QHBoxLayout;
class QToolButton;
class ThemedLabel;

// The body of the "Presets" panel: every look as a card previewing the selected photo under
// it, filtered by category, and under the cards the photo's look controls. It follows the
// library and the look store in place; a new selection comes by `setPhoto`, and its filter
// and previews live as long as the panel.
class LooksPanel : public QWidget {
    Q_OBJECT

public:
    // `renderer` makes the cards' previews (the engine's by default).
    LooksPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr,
               ThumbnailCache::Renderer renderer = ThumbnailCache::engineRenderer());

    void setPhoto(PhotoPtr photo);

private:
    void _rebuild();
    void _showChips();
    void _showPhoto();
    void _apply(const Preset* look);

    AppController& app_;
    PhotoPtr photo_;
    // None: "All".
    std::optional<PresetCategory> filter_;
    ThumbnailCache* previews_;
    QWidget* chips_;
    QHBoxLayout* chipRow_;
    std::vector<std::optional<PresetCategory>> chipChoices_;
    std::vector<QToolButton*> chipButtons_;
    LookGrid* grid_;
    QWidget* noPhotoArea_;
    ThemedLabel* noPhoto_;
    LookControls* controls_;
};
