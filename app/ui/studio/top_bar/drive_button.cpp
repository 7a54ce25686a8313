/*
 * An icon button whose click opens the Drive dialog with the button as its anchor. The tooltip is
 * set again on a language change, because a text once set does not translate itself.
 */
#include "app/ui/studio/top_bar/drive_button.h"

#include <QEvent>

#include "app/l10n/tr.h"
#include "app/ui/studio/top_bar/drive_dialog.h"

DriveButton::DriveButton(AppController& app, QWidget* parent) : IconButton(Icon::addToDrive, 20, parent) {
    setObjectName("top-bar-drive");
    setToolTip(l10n::tr(QStringLiteral("Back up to Google Drive")));
    connect(this, &QAbstractButton::clicked, this, [this, &app] { showDriveDialog(app, this); });
}

void DriveButton::changeEvent(QEvent* event) {
    IconButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) setToolTip(l10n::tr(QStringLiteral("Back up to Google Drive")));
}
