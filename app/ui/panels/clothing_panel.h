#pragma once

#include <QScrollArea>

#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AppController;

// The body of the "Clothing Beautify" panel: three sliders that smooth clothes and take out
// wrinkles, spots and lint, stored on the photo as the history step "Clothing", under a
// section whose reset sets all three to 0 in one step. It follows the library in place; a new
// selection comes by `setPhoto`.
class ClothingPanel : public QScrollArea {
    Q_OBJECT

public:
    ClothingPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    void refresh();

private:
    Adjustments _current() const;
    void _edit(Adjustments adjustments);

    AppController& app_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    FieldSliders sliders_;
};
