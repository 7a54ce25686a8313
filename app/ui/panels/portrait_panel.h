#pragma once

#include <QScrollArea>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AnalysisBanner;
class AppController;
class QToolButton;
class QVBoxLayout;

// The body of the "Portrait" panel: what the face analysis found, subject presets, and the
// skin, wrinkle, eye, teeth, hair and face-shape retouch amounts of the selected photo, in
// sections that each reset their own. Every edit but a subject preset goes to the photo as
// the history step "Portrait". It follows the library in place, and a new selection comes by
// `setPhoto`.
class PortraitPanel : public QScrollArea {
    Q_OBJECT

public:
    PortraitPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    // Shows the photo's edit again.
    void refresh();

protected:
    // The reset chip's icon takes the colour of a new theme.
    void changeEvent(QEvent* event) override;

private:
    Adjustments _current() const;
    void _edit(Adjustments adjustments);
    // The banner of the photo now selected, in the place of the one before.
    void _showBanner();
    void _showResetIcon();
    QWidget* _finishChoice(QWidget* parent);

    AppController& app_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    QVBoxLayout* column_;
    AnalysisBanner* banner_ = nullptr;
    QToolButton* resetAll_;
    FieldSliders sliders_;
    // The skin finish chips and the finish each stands for.
    std::vector<std::pair<QToolButton*, std::int64_t>> finishes_;
    QWidget* finishStrength_;
};
