#pragma once

#include <QScrollArea>
#include <array>
#include <utility>
#include <vector>

#include "app/models/photo.h"
#include "app/ui/panels/editor_for.h"
#include "app/ui/panels/field_sliders.h"

class AnalysisBanner;
class AppController;
class QAbstractButton;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Spinner;

// A colour that replaces the photo's background; 0 keeps the background as it is.
struct BackgroundSwatch {
    const char* name;  // English, translated when shown
    Argb value;
};
extern const std::array<BackgroundSwatch, 5> kBackgroundSwatches;
// The sky styles, each at its index in `skyStyle` (English, translated when shown).
extern const std::array<const char*, 5> kSkyStyles;

// The body of the "AI Tools" panel: automatic colour, sky and background work on the selected
// photo under the photo's analysis card. The sky and background controls go to the photo as
// the history step "Background"; automatic colour runs in the photo engine and lands in the
// Adjust panel's fields. It follows the library in place, and a new selection comes by
// `setPhoto`.
class SmartToolsPanel : public QScrollArea {
    Q_OBJECT

public:
    SmartToolsPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    // Shows the photo's edit again.
    void refresh();
    // Automatic colour is under way (for whichever photo it started on).
    bool running() const { return running_; }
    AnalysisBanner* banner() const { return banner_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    Adjustments _current() const;
    void _edit(Adjustments adjustments);
    void _autoColor();
    void _showRunning();
    // The card of the photo in place of the last one's.
    void _showBanner();

    AppController& app_;
    PhotoPtr photo_;
    AdjustmentsEditor edit_;
    bool running_ = false;
    QVBoxLayout* column_;
    AnalysisBanner* banner_ = nullptr;
    QPushButton* autoColor_;
    Spinner* spinner_;
    std::vector<QToolButton*> skyChips_;
    std::vector<std::pair<QAbstractButton*, Argb>> swatches_;
    FieldSliders sliders_;
};
