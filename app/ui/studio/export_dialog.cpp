/*
 * Builds the modal export dialog, a header above the export panel with no gap between them, and
 * opens it from a coroutine that waits until the popup is done.
 */
#include "app/ui/studio/export_dialog.h"

#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include "app/l10n/tr.h"
#include "app/ui/navigator.h"
#include "app/ui/popup_route.h"
#include "app/ui/panels/export_panel.h"
#include "app/ui/studio/dialog_header.h"
#include "app/ui/theme/studio_theme.h"

ExportDialog::ExportDialog(AppController& app, QWidget* window) : QDialog(window) {
    setObjectName("export-dialog");
    setModal(true);
    setFixedSize(kWidth, kHeight);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAutoFillBackground(true);
    const QString title = l10n::tr("Export");
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new DialogHeader(Icon::iosShare, title, this));
    panel_ = new ExportPanel(app, this);
    column->addWidget(panel_, 1);
}

QCoro::Task<> showExportDialog(QWidget* parent, AppController& app) {
    // The dialog gets the top-level window, as its parent and the source of its theme, while
    // openPopup() gets the caller's own widget.
    co_await openPopup(parent, QStringLiteral("export"), new ExportDialog(app, parent->window()));
}
