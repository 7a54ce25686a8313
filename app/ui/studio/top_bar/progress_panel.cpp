/*
 * Builds a popup that follows the export service while it is open, and opens the export folder on
 * request. Whoever makes the panel calls place() and then show(); from there each change signal
 * refreshes the texts and fits the height again. Opening the folder is a free function that needs
 * no panel, so it can run once the panel has closed.
 */
#include "app/ui/studio/top_bar/progress_panel.h"

#include <QDesktopServices>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/snack_bar.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace fs = std::filesystem;

ProgressPanel::ProgressPanel(AppController& app, QWidget* anchor)
    : QFrame(anchor, Qt::Popup), app_(app), anchor_(anchor) {
    setObjectName("progress-panel");
    // Closing deletes the panel, so each opening builds a new one and holders need a guarded
    // pointer, such as the button's QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The press that closes the panel on its button must not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(anchor));
    StudioTheme::setVariant(this, "card");
    setFixedWidth(kWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* title = new ThemedLabel(&TextTheme::titleSmall, this);
    title->setObjectName("progress-panel-title");
    title->setText(l10n::tr(QStringLiteral("Export progress")));
    column->addWidget(title);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progress-panel-bar");
    bar_->setTextVisible(false);
    column->addWidget(bar_);
    count_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    count_->setObjectName("progress-panel-count");
    count_->setWordWrap(true);
    column->addWidget(count_);
    failure_ = new ThemedLabel(&TextTheme::bodySmall, this);
    failure_->setObjectName("progress-panel-failure");
    failure_->color(&StudioColors::danger);
    failure_->setWordWrap(true);
    // A file name and the engine's words.
    failure_->setTextFormat(Qt::PlainText);
    column->addWidget(failure_);
    auto* open = new QPushButton(this);
    open->setObjectName("progress-panel-open-folder");
    open->setCursor(Qt::PointingHandCursor);
    open->setText(l10n::tr(QStringLiteral("Open export folder")));
    open->setIcon(glyphIcon(Icon::folder, 18, StudioTheme::colors(this).text));
    open->setIconSize({18, 18});
    column->addWidget(open, 0, Qt::AlignLeft);

    connect(open, &QPushButton::clicked, this, [this] {
        // The anchor outlives the panel, which closes first.
        AppController& app = app_;
        // Copied out first because close() gives the panel up for deletion; nothing after it reads
        // a member.
        QWidget* anchor = anchor_;
        close();
        openExportFolder(app, anchor);
    });
    connect(&app_.exportService(), &ExportService::changed, this, &ProgressPanel::_refresh);
    _refresh();
}

void ProgressPanel::_refresh() {
    const ExportService& exports = app_.exportService();
    const int done = exports.done();
    const int total = exports.total();
    const bool running = done < total;
    bar_->setVisible(running);
    // A range of 0 to 0 would turn a QProgressBar into a busy indicator, so the maximum is at
    // least 1.
    bar_->setRange(0, std::max(total, 1));
    bar_->setValue(done);
    count_->setText(running ? l10n::tr(QStringLiteral("{done} of {total} photos"), {{"done", done}, {"total", total}})
                            : l10n::tr(QStringLiteral("No export running")));
    failure_->setVisible(exports.lastError().has_value());
    failure_->setText(exports.lastError().value_or(QString()));
    // A new or hidden failure text changes the height needed. Before the first show, place() does
    // the fitting.
    if (isVisible()) _fit();
}

// As tall as the wrapped texts.
void ProgressPanel::_fit() {
    // Takes in texts and visibility changed just before, so the height is not measured from the
    // old layout.
    layout()->activate();
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->sizeHint().height();
    resize(kWidth, height);
}

void ProgressPanel::place() {
    _fit();
    // Under a 120 wide button the 320 wide panel starts at x = -200 in the button's coordinates, 4
    // pixels below it.
    QPoint at = anchor_->mapToGlobal(QPoint(anchor_->width() - width(), anchor_->height() + 4));
    if (const QScreen* screen = anchor_->screen()) {
        const QRect area = screen->availableGeometry();
        // On a screen spanning 0 to 1919 the left edge goes no further than 1599. The inner max
        // keeps the upper bound from falling below the lower, which std::clamp requires.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
}

void openExportFolder(AppController& app, QWidget* anchor) {
    const fs::path chosen = app.exportService().folderFor(app.library());
    std::error_code error;
    fs::path folder = fs::absolute(chosen, error);
    // A failed absolute() returns an empty path, so the chosen one is put back for the notice; the
    // error stays set and the desktop is not asked to open it.
    if (error) folder = chosen;
    else fs::create_directories(folder, error);
    const QString shown = QString::fromStdString(folder.string());
    if (error || !QDesktopServices::openUrl(QUrl::fromLocalFile(shown)))
        showSnackBar(anchor, l10n::tr(QStringLiteral("Could not open {folder}"), {{"folder", shown}}));
}
