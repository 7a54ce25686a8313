#pragma once

#include <QWidget>
#include <optional>

#include "app/models/photo.h"
#include "app/services/looks/preset.h"

class AppController;
class QCheckBox;
class QPushButton;
class QSlider;
class ThemedLabel;

// Whether the photo's edit is still what applying its look at its strength gave.
bool editedAfterLook(const Photo& photo, const Preset& look);

// The block under the look cards for the selected photo: its look and strength, the look for
// new shots, and the import and export of looks. Shows what the library and the look store
// hold; its owner calls `refresh` when they change.
class LookControls : public QWidget {
    Q_OBJECT

public:
    LookControls(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<Preset> _look() const;
    void _showTitle();
    void _switchAuto(bool on);
    void _exportLooks();
    void _importLooks();
    void _importLightroom();

    AppController& app_;
    PhotoPtr photo_;
    QString title_;
    ThemedLabel* titleLabel_;
    ThemedLabel* percent_;
    QSlider* strength_;
    QCheckBox* autoSwitch_;
    ThemedLabel* autoLine_;
    QPushButton* useForNewShots_;
    QPushButton* exportLooks_;
};
