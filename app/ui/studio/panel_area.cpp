/*
 * Holds the rules for which studio panels need a photo, an action row or a reset, and keeps the
 * current panel as a column of header, body and action row. refresh() compares the new panel and
 * photo with the stored ones and remakes just the parts whose conditions changed, or hands the new
 * photo to the body that is already there. A replaced part leaves the column at once but is
 * deleted later, so the pointers to it must be replaced or cleared in the same step. The sheet at
 * the end is a plain background with a fixed share of the height.
 */
#include "app/ui/studio/panel_area.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/panel_actions.h"
#include "app/ui/panels/panel_header.h"
#include "app/ui/panels/portrait_retouch.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// Takes a replaced part out of the column at once; it is deleted once the event that replaced
// it (a tap on its own reset button, say) has been handled.
void retire(QWidget* widget) {
    // Null means that the part was not made yet. Otherwise the widget stays a child until the
    // event loop deletes it, so it has to be hidden and taken out of the layout now, or it would
    // show beside its successor and shift the insert positions.
    if (!widget) return;
    widget->hide();
    widget->parentWidget()->layout()->removeWidget(widget);
    widget->deleteLater();
}

QString hintText() { return l10n::tr("Select a photo to use this tool."); }

}  // namespace

// This and hasActions() name the exceptions, so a panel added to the enum needs a photo and gets
// the action row unless it is listed.
bool needsPhoto(StudioPanel panel) {
    return panel != StudioPanel::looks && panel != StudioPanel::camera && panel != StudioPanel::booth;
}

bool hasActions(StudioPanel panel) {
    return panel != StudioPanel::liquify && panel != StudioPanel::idPhoto && panel != StudioPanel::camera &&
           panel != StudioPanel::booth;
}

// The photo is tested first because isActiveOn() takes a reference. The answer can change with the
// photo's edits while panel and photo stay the same, which is why refresh() asks again each time.
bool offersReset(StudioPanel panel, const Photo* photo) {
    return photo && panel != StudioPanel::eraser && panel != StudioPanel::liquify && isActiveOn(panel, *photo);
}

// Each case names just its own panel's fields and leaves the others as they are: resetting adjust
// sets an exposure of 0.3 back to 0 but keeps the crop. A field added to one of these panels has
// to be added to its case too, or the reset would leave it unchanged.
std::optional<PanelReset> panelReset(StudioPanel panel, const Adjustments& adjustments) {
    switch (panel) {
        case StudioPanel::adjust:
            return PanelReset{adjustments.copyWith({.exposure = 0.0,
                                                    .contrast = 0.0,
                                                    .highlights = 0.0,
                                                    .shadows = 0.0,
                                                    .temperature = 0.0,
                                                    .tint = 0.0,
                                                    .saturation = 0.0,
                                                    .vibrance = 0.0,
                                                    .hsl = HslMap{},
                                                    .grain = 0.0,
                                                    .vignette = 0.0,
                                                    .curveRgb = std::vector<double>{},
                                                    .curveR = std::vector<double>{},
                                                    .curveG = std::vector<double>{},
                                                    .curveB = std::vector<double>{}}),
                              QStringLiteral("Reset adjust")};
        case StudioPanel::crop:
            // The ratio given alone also clears a free crop rectangle.
            return PanelReset{adjustments.copyWith({.crop = CropRatio::original,
                                                    .rotation = 0,
                                                    .flipHorizontal = false,
                                                    .flipVertical = false,
                                                    .angle = 0.0,
                                                    .perspectiveV = 0.0,
                                                    .perspectiveH = 0.0,
                                                    .lensDistortion = 0.0}),
                              QStringLiteral("Reset crop")};
        case StudioPanel::portrait: return PanelReset{resetPortrait(adjustments), QStringLiteral("Reset portrait")};
        case StudioPanel::clothing:
            return PanelReset{adjustments.copyWith({.clothSmooth = 0.0, .clothWrinkle = 0.0, .clothBlemish = 0.0}),
                              QStringLiteral("Reset clothing")};
        case StudioPanel::smart:
            return PanelReset{adjustments.copyWith({.bgBlur = 0.0,
                                                    .bgLight = 0.0,
                                                    .bgSaturation = 0.0,
                                                    .bgColor = Argb(0),
                                                    .bgClean = 0.0,
                                                    .bgBalance = 0.0,
                                                    .skyEnhance = 0.0,
                                                    .skyStyle = 0,
                                                    .bgBokeh = 0.0}),
                              QStringLiteral("Reset background")};
        // The remaining panels have no reset step here, so a caller must expect an empty result.
        default: return std::nullopt;
    }
}

// Makes no parts yet: the column stays empty until the first refresh(), and until then
// remakeBody() and a language change do nothing.
PanelArea::PanelArea(AppController& app, MakeBody makeBody, std::function<void()> reset, QWidget* parent)
    : QWidget(parent), app_(app), makeBody_(std::move(makeBody)), reset_(std::move(reset)) {
    setObjectName("panel-area");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void PanelArea::refresh(StudioPanel panel, PhotoPtr photo) {
    // Both comparisons must come before the members are overwritten. Photos are compared by
    // pointer, not by content.
    const bool otherPanel = panel != panel_;
    const bool otherPhoto = photo != photo_;
    panel_ = panel;
    photo_ = std::move(photo);
    const bool hint = needsPhoto(panel) && !photo_;
    // With the crop panel open, selecting a first photo turns the hint into a real body, so the
    // body is remade; going on from that photo to another keeps the body and calls its setter.
    if (otherPanel || hint != bodyIsHint_ || !body_)
        _showBody();
    else if (otherPhoto && bodyTakesPhoto_)
        bodyTakesPhoto_(photo_);
    // The action row is given its photo when it is made and has no setter here, so another photo
    // means another row.
    if (otherPanel || otherPhoto || (photo_ && hasActions(panel)) != (actions_ != nullptr)) _showActions();
    // The header comes last, yet ends up on top because it is inserted at position 0. It is also
    // remade when the reset becomes available or goes away, as with the first edit of a photo.
    if (otherPanel || !header_ || offersReset(panel, photo_.get()) != headerResets_) _showHeader();
}

void PanelArea::remakeBody() {
    if (panel_) _showBody();
}

void PanelArea::_showHeader() {
    retire(header_);
    headerResets_ = offersReset(*panel_, photo_.get());
    // An empty function tells the header that no reset is offered; headerResets_ keeps that choice
    // for the comparison in refresh().
    header_ = new PanelHeader(label(*panel_), headerResets_ ? reset_ : std::function<void()>(), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, header_);
}

void PanelArea::_showBody() {
    retire(body_);
    // The setter belongs to the body just retired and must not be called once that is gone. A hint
    // has none.
    bodyTakesPhoto_ = {};
    bodyIsHint_ = needsPhoto(*panel_) && !photo_;
    if (bodyIsHint_) {
        auto* hint = new ThemedLabel(&TextTheme::bodySmall, this);
        hint->setObjectName("panel-hint");
        hint->setAlignment(Qt::AlignCenter);
        hint->setWordWrap(true);
        hint->setContentsMargins(16, 16, 16, 16);
        hint->setText(hintText());
        body_ = hint;
    } else {
        // The body gets the current photo on creation, so its setter is needed just for later
        // selections.
        PanelBody made = makeBody_(*panel_, photo_, this);
        body_ = made.widget;
        bodyTakesPhoto_ = std::move(made.setPhoto);
    }
    // On the first refresh() there is no header yet and the body goes to position 0; later it goes
    // below the header. The stretch of 1 gives it the height that header and action row leave
    // over.
    static_cast<QVBoxLayout*>(layout())->insertWidget(header_ ? 1 : 0, body_, 1);
    body_->show();
}

void PanelArea::_showActions() {
    retire(actions_);
    // Cleared because the row may not be replaced, and refresh() reads a null pointer as "no row
    // shown".
    actions_ = nullptr;
    if (!photo_ || !hasActions(*panel_)) return;
    actions_ = new PanelActions(app_, photo_, this);
    layout()->addWidget(actions_);
}

void PanelArea::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange || !panel_) return;
    // The header receives its label as finished text, so it is remade for the new language. A hint
    // just gets its text again; the cast holds because bodyIsHint_ is true just when _showBody()
    // made a ThemedLabel.
    _showHeader();
    if (bodyIsHint_) static_cast<ThemedLabel*>(body_)->setText(hintText());
}

PanelSheet::PanelSheet(QWidget* parent) : QWidget(parent) {
    setObjectName("panel-sheet");
    auto* column = new QVBoxLayout(this);
    // Below the line on top.
    column->setContentsMargins(0, 1, 0, 0);
    column->setSpacing(0);
}

// A content height of 800 gives 336; 400 would give 168 and is raised to 200, while 1200 would
// give 504 and is cut to 480.
int PanelSheet::heightFor(int contentHeight) {
    return std::clamp(int(std::lround(contentHeight * kHeightShare)), kMinHeight, kMaxHeight);
}

void PanelSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.fillRect(rect(), colors.surface);
    // Drawn after the surface, which would otherwise cover it; the top margin of 1 keeps the
    // children off this row.
    painter.fillRect(QRect(0, 0, width(), 1), colors.line);
}
