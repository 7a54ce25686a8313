#pragma once

#include <QScrollArea>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/photo.h"

class AdjustSlider;
class AppController;
class EraserController;
class OutlinedIconButton;
class QPushButton;
class QWidget;
class Spinner;

// The body of the "Smart Eraser" panel: the brush size of the strokes the operator paints on
// the photo, Erase (the strokes go to the eraser in the workers, which writes the photo's base
// copy), undo of the last stroke, and, while a base copy exists, the way back to the original
// pixels. It follows the eraser's strokes and the library in place; a new selection comes by
// `setPhoto`. A failed erase keeps the strokes and says why.
class EraserPanel : public QScrollArea {
    Q_OBJECT

public:
    EraserPanel(AppController& app, PhotoPtr photo, EraserController& eraser, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the buttons' icons show: busy, Erase enabled, restore enabled.
    struct IconState {
        bool busy, erase, restore;
        bool operator==(const IconState&) const = default;
    };

    QCoro::Task<> _erase();
    void _restoreOriginal();
    void _showIcons();

    AppController& app_;
    PhotoPtr photo_;
    EraserController& eraser_;
    AdjustSlider* brushSize_;
    QPushButton* erase_;
    Spinner* spinner_;
    OutlinedIconButton* undo_;
    QWidget* restoreRow_;
    QPushButton* restore_;
    std::optional<IconState> shownIcons_;
};
