/*
 * Two Export buttons that open the same dialog over the page they are given, which must outlive
 * them. The wide one draws its icon in a theme colour, so it makes text and icon anew when the
 * palette or the language changes. The compact one listens to the export service and swaps its
 * icon for a progress ring while done is below total.
 */
#include "app/ui/studio/top_bar/export_buttons.h"

#include <QEvent>
#include <QHBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/export_dialog.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kWideIcon = 18;
constexpr qreal kCompactIcon = 20;
constexpr int kRingSide = 18;

}  // namespace

ExportButton::ExportButton(AppController& app, QWidget* page, QWidget* parent) : ElidingButton(parent) {
    setObjectName("top-bar-export");
    StudioTheme::setVariant(this, "filled");
    setCursor(Qt::PointingHandCursor);
    setIconSize({kWideIcon, kWideIcon});
    connect(this, &QPushButton::clicked, this, [&app, page] { showExportDialog(page, app); });
    _show();
}

void ExportButton::_show() {
    setText(l10n::tr("Export"));
    setIcon(glyphIcon(Icon::iosShare, kWideIcon, StudioTheme::colors(this).onAccent));
}

void ExportButton::changeEvent(QEvent* event) {
    ElidingButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) _show();
}

CompactExportButton::CompactExportButton(AppController& app, QWidget* page, QWidget* parent)
    : IconButton(Icon::iosShare, kCompactIcon, parent), app_(app) {
    setObjectName("compact-export");
    ring_ = new Spinner(kRingSide, 2, this);
    // The ring lies over the button's middle; without this, presses there would go to the ring and
    // not to the button.
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(ring_, 0, Qt::AlignCenter);
    connect(this, &QAbstractButton::clicked, this, [&app, page] { showExportDialog(page, app); });
    connect(&app_.exportService(), &ExportService::changed, this, &CompactExportButton::_refresh);
    _refresh();
}

void CompactExportButton::_refresh() {
    const ExportService& exports = app_.exportService();
    const int done = exports.done();
    const int total = exports.total();
    // With 3 of 12 done the ring stands at 0.25. At 12 of 12, or 0 of 0 before any export, the
    // comparison is false and the icon is back.
    const bool running = done < total;
    ring_->setVisible(running);
    if (running) ring_->setValue(total > 0 ? std::optional<double>(double(done) / total) : std::nullopt);
    // The ring takes the icon's place: the glyph is drawn in no colour under it.
    setColor(running ? std::optional<QColor>(Qt::transparent) : std::nullopt);
    setToolTip(l10n::tr("Export"));
    setAccessibleName(toolTip());
}

void CompactExportButton::changeEvent(QEvent* event) {
    IconButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) _refresh();
}
