#pragma once

#include <QWidget>
#include <vector>

#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AdjustSlider;
class AppController;
class IdPhotoController;
class QAbstractButton;
class QPushButton;
class QToolButton;
class SegmentRow;
class ThemedLabel;

// The body of the "ID Photo" panel: the tool's tabs (the size, the background and retouch,
// the print sheet), the fine rotation under each of them and the save button, over the
// window's ID photo controller. It shows the controller's settings in place at each change,
// asking each time for the preview of its photo; a new selection comes by `setPhoto`. The
// retouch sliders are the photo's own edits, one history step "ID beautify".
class IdPhotoPanel : public QWidget {
    Q_OBJECT

public:
    IdPhotoPanel(AppController& app, IdPhotoController& controller, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* _sizeTab();
    QWidget* _beautifyTab();
    QWidget* _printTab();
    // Shows the controller's settings and the photo's edit, and asks for their preview.
    void _show();
    void _showIcons();
    void _save();

    AppController& app_;
    IdPhotoController& controller_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    FieldSliders retouch_;
    SegmentRow* tabs_;
    QWidget* pages_[3];
    std::vector<QToolButton*> categories_;
    // One row per size of the list, shown for its category.
    std::vector<QAbstractButton*> sizes_;
    QAbstractButton* showAll_;
    std::vector<QToolButton*> backgrounds_;
    ThemedLabel* fits_;
    QAbstractButton* fewer_;
    QAbstractButton* more_;
    ThemedLabel* copies_;
    AdjustSlider* angle_;
    ThemedLabel* saved_;
    QPushButton* save_;
};
