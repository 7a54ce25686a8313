/*
 * Offers zooming by buttons, slider and readout without deciding the scale itself. Each control
 * asks for a scale through setZoom_, and the owner answers with showScale, which alone changes z_
 * and moves the controls.
 */
#include "app/ui/studio/zoom_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/studio_zoom.h"
#include "app/ui/studio/zoom_transform.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// The slider counts hundredths of the scale.
constexpr int kSliderSteps = 100;
// A factor, not an amount: zooming in from 1 asks for 1.25, then 1.5625, and zooming out divides
// by the same, returning to 1.25.
constexpr double kButtonStep = 1.25;

}  // namespace

ZoomBar::ZoomBar(std::function<void(double)> setZoom, QWidget* parent)
    : QWidget(parent), setZoom_(std::move(setZoom)) {
    setObjectName("zoom-bar");
    setAttribute(Qt::WA_StyledBackground);
    StudioTheme::setVariant(this, "sheet");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    zoomOut_ = new IconButton(Icon::remove, 18, this);
    zoomOut_->setObjectName("zoom-out");
    zoomIn_ = new IconButton(Icon::add, 18, this);
    zoomIn_->setObjectName("zoom-in");
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("zoom-slider");
    slider_->setFixedWidth(140);
    // Set before valueChanged is connected, so a value moved into the range does not call
    // setZoom_.
    slider_->setRange(int(ZoomTransform::kMinScale * kSliderSteps), int(ZoomTransform::kMaxScale * kSliderSteps));
    readout_ = new QPushButton(this);
    readout_->setObjectName("zoom-readout");
    StudioTheme::setVariant(readout_, "text");
    readout_->setFocusPolicy(Qt::NoFocus);
    readout_->setMinimumWidth(52);
    row->addWidget(zoomOut_);
    row->addWidget(slider_);
    row->addWidget(zoomIn_);
    row->addWidget(readout_);
    connect(zoomOut_, &QAbstractButton::clicked, this, [this] { setZoom_(z_ / kButtonStep); });
    connect(zoomIn_, &QAbstractButton::clicked, this, [this] { setZoom_(z_ * kButtonStep); });
    // A slider value of 150 asks for the scale 1.5.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) { setZoom_(double(value) / kSliderSteps); });
    connect(readout_, &QPushButton::clicked, this, [this] { setZoom_(1); });
    showScale(1);
}

void ZoomBar::showScale(double z) {
    // Clamped first, so the buttons' enabled states, the slider and the readout agree on one scale
    // within the limits.
    z_ = std::clamp(z, ZoomTransform::kMinScale, ZoomTransform::kMaxScale);
    zoomOut_->setEnabled(z_ > ZoomTransform::kMinScale);
    zoomIn_->setEnabled(z_ < ZoomTransform::kMaxScale);
    zoomOut_->setToolTip(l10n::tr("Zoom out"));
    zoomIn_->setToolTip(l10n::tr("Zoom in"));
    // Without the blocker, setValue would call setZoom_ with the rounded scale: 1.5625 goes to the
    // slider as 156 and would come back as 1.56.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(int(std::lround(z_ * kSliderSteps)));
    readout_->setText(studio_zoom::readout(z_));
}

void ZoomBar::changeEvent(QEvent* event) {
    // Showing the same scale again renews the translated tooltips.
    if (event->type() == QEvent::LanguageChange) showScale(z_);
    QWidget::changeEvent(event);
}
