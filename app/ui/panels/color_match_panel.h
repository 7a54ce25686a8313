#pragma once

#include <QWidget>

#include "app/models/photo.h"
#include "app/services/looks/color_ref.h"
#include "app/ui/thumbnail_cache.h"

class AppController;
class ColorRefGrid;
class AdjustSlider;
class QPushButton;
class QToolButton;
class SegmentRow;
class Spinner;
class ThemedLabel;

// The body of the "AI Color Match" panel: the selected photo takes the colour mood of a
// reference, built in (by category) or the operator's own, made from an image file. Each
// reference is a card previewing the photo matched to it. It follows the library and the
// reference store in place; a new selection comes by `setPhoto`, and its own state (the
// tab, the category) lives as long as the panel.
class ColorMatchPanel : public QWidget {
    Q_OBJECT

public:
    // `renderer` makes the cards' previews (the engine's by default).
    ColorMatchPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr,
                    ThumbnailCache::Renderer renderer = ThumbnailCache::engineRenderer());

    void setPhoto(PhotoPtr photo);

protected:
    // The add icon takes the colour of a new theme.
    void changeEvent(QEvent* event) override;

private:
    void _showTabs();
    void _rebuild();
    void _showPhoto();
    void _apply(const ColorRef& reference);
    void _addReference();
    void _setAdding(bool adding);

    AppController& app_;
    PhotoPtr photo_;
    bool own_ = false;
    ColorRefCategory category_ = ColorRefCategory::hot;
    bool adding_ = false;
    ThumbnailCache* previews_;
    SegmentRow* tabs_;
    QWidget* categories_;
    std::vector<QToolButton*> categoryChips_;
    QPushButton* add_;
    Spinner* addSpinner_;
    ThemedLabel* empty_;
    ColorRefGrid* grid_;
    QWidget* strengthArea_;
    AdjustSlider* strength_;
};
