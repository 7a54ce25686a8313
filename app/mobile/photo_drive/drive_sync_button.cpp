#include "app/mobile/photo_drive/drive_sync_button.h"

#include <QEvent>
#include <algorithm>
#include <QPainter>
#include <QPointer>
#include <exception>

#include "app/services/app_controller.h"
#include "app/ui/snack_bar.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kIconSize = 20;
constexpr qreal kRingWidth = 2;

// The colour role the state's icon is drawn in.
QColor StudioColors::* colorOf(UploadState state) {
    switch (state) {
    case UploadState::uploading: return &StudioColors::accent;
    case UploadState::done: return &StudioColors::success;
    case UploadState::failed: return &StudioColors::danger;
    case UploadState::none:
    case UploadState::waiting: return &StudioColors::textMuted;
    }
    return &StudioColors::text;
}

}  // namespace

DriveSyncButton::DriveSyncButton(AppController& app, QWidget* parent)
    : IconButton(Icon::cloudUpload, kIconSize, parent), app_(app) {
    setObjectName("drive-sync");
    connect(this, &QAbstractButton::clicked, this, &DriveSyncButton::_press);
    connect(&app.drive(), &DriveUploader::changed, this, &DriveSyncButton::_refresh);
    connect(&app.library(), &Library::changed, this, &DriveSyncButton::_refresh);
    _refresh();
}

void DriveSyncButton::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    _refresh();
}

void DriveSyncButton::_refresh() {
    state_ = photo_ ? DriveSyncState::of(app_.drive(), *photo_) : DriveSyncState{};
    // Not on Drive shows the upload it offers.
    setIcon(driveStateIcon(state_.state).value_or(Icon::cloudUpload));
    setFilled(state_.state != UploadState::none);
    setColor(StudioTheme::colors(this).*colorOf(state_.state));
    setToolTip(state_.text);
    setAccessibleName(state_.text);
    setEnabled(photo_ != nullptr);
    setCursor(state_.action ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void DriveSyncButton::_press() {
    if (!photo_ || !state_.action) return;
    [](QPointer<DriveSyncButton> button, AppController& app, PhotoPtr photo) -> QCoro::Task<> {
        try {
            auto uploading = app.uploadPhoto(std::move(photo));
            co_await uploading;
        } catch (const std::exception& error) {
            if (button) showSnackBar(button, QString::fromUtf8(error.what()));
        }
    }(this, app_, photo_);
}

void DriveSyncButton::paintEvent(QPaintEvent* event) {
    IconButton::paintEvent(event);
    if (state_.state != UploadState::uploading) return;
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - kRingWidth;
    const QRectF ring(QRectF(rect()).center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.setPen(QPen(colors.accentSoft, kRingWidth));
    painter.drawEllipse(ring);
    painter.setPen(QPen(colors.accent, kRingWidth, Qt::SolidLine, Qt::RoundCap));
    // Clockwise from the top, in sixteenths of a degree.
    painter.drawArc(ring, 90 * 16, -int(state_.progress * 360 * 16));
}

void DriveSyncButton::changeEvent(QEvent* event) {
    IconButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) _refresh();
}
