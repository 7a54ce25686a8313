#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/adjustments.h"
#include "app/models/photo.h"
#include "app/ui/panels/studio_panel.h"

class AppController;
class PanelActions;
class PanelHeader;
class ThemedLabel;

// A panel that works on the selected photo: without one it shows a hint in its place.
bool needsPhoto(StudioPanel panel);
// The action row (save preset, sync) goes under the panel while a photo is selected.
bool hasActions(StudioPanel panel);
// The header offers "Reset this tool": the photo holds the panel's edits, and the panel is
// no brush tool (those undo their strokes their own way).
bool offersReset(StudioPanel panel, const Photo* photo);

// What resetting a panel does to a photo's edit: the edit with the panel's fields restored,
// and the history label of that step.
struct PanelReset {
    Adjustments adjustments;
    QString label;
};
// None for a panel that has nothing to reset.
std::optional<PanelReset> panelReset(StudioPanel panel, const Adjustments& adjustments);

// A panel's body as the window makes it, and how it takes another selected photo (empty for
// a body that does not work on a photo).
struct PanelBody {
    QWidget* widget = nullptr;
    std::function<void(PhotoPtr)> setPhoto;
};

// The current panel as a column: the header with the panel's name and its reset, the body,
// and the action row under a photo's panel. The body follows its services in place and takes
// a new selection by `setPhoto`; it is made anew only when another panel is shown.
class PanelArea : public QWidget {
    Q_OBJECT

public:
    using MakeBody = std::function<PanelBody(StudioPanel panel, PhotoPtr photo, QWidget* parent)>;

    // `reset` resets the shown panel on the selected photo.
    PanelArea(AppController& app, MakeBody makeBody, std::function<void()> reset, QWidget* parent = nullptr);

    // Shows `panel` for the selected photo, or none.
    void refresh(StudioPanel panel, PhotoPtr photo);
    // Makes the shown panel's body anew, for a body whose model was replaced.
    void remakeBody();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _showHeader();
    void _showBody();
    void _showActions();

    AppController& app_;
    MakeBody makeBody_;
    std::function<void()> reset_;
    std::optional<StudioPanel> panel_;
    PhotoPtr photo_;

    PanelHeader* header_ = nullptr;
    bool headerResets_ = false;
    QWidget* body_ = nullptr;
    // The body shown is the hint that asks for a photo.
    bool bodyIsHint_ = false;
    std::function<void(PhotoPtr)> bodyTakesPhoto_;
    PanelActions* actions_ = nullptr;
};

// The narrow window's panel area under the canvas: a sheet on the surface colour with a line
// on top.
class PanelSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr double kHeightShare = 0.42;
    static constexpr int kMinHeight = 200;
    static constexpr int kMaxHeight = 480;

    explicit PanelSheet(QWidget* parent = nullptr);

    // The sheet's height in a window whose content is `contentHeight` tall.
    static int heightFor(int contentHeight);

protected:
    void paintEvent(QPaintEvent* event) override;
};
