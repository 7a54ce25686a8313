#pragma once

#include <QScrollArea>
#include <QToolButton>

#include "app/models/frame_style.h"
#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AppController;
class CropPanel;
class Spinner;

// An auto frame chip: its icon gives way to a spinner while a framing it started runs.
class AutoFrameChip : public QToolButton {
    Q_OBJECT

public:
    AutoFrameChip(FrameStyle style, QWidget* parent);

    FrameStyle style() const { return style_; }
    // One framing more (or less) under way.
    void addRunning(int change);
    bool running() const { return running_ > 0; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The icon takes the colour of a new theme.
    void changeEvent(QEvent* event) override;

private:
    void _showIcon();

    FrameStyle style_;
    int running_ = 0;
    Spinner* spinner_;
};

// The body of the "Crop" panel: aspect ratio, rotate and flip, auto framing around the face,
// straightening, perspective and lens distortion of the selected photo. Every edit but auto
// framing goes to the photo as the history step "Crop". It follows the library in place, and
// a new selection comes by `setPhoto`.
class CropToolPanel : public QScrollArea {
    Q_OBJECT

public:
    CropToolPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    // Shows the photo's edit again.
    void refresh();

private:
    Adjustments _current() const;
    void _edit(Adjustments adjustments);
    void _autoFrame(AutoFrameChip* chip);

    AppController& app_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    CropPanel* crop_;
    FieldSliders sliders_;
};
