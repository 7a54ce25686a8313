/*
 * Mirrors the export service's counts on a button and toggles a ProgressPanel under it. Each
 * change signal runs _refresh, which reads the counts afresh; the panel listens to the same
 * service by itself.
 */
#include "app/ui/studio/top_bar/progress_button.h"

#include <QEvent>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kIconSize = 18;

}  // namespace

ProgressButton::ProgressButton(AppController& app, QWidget* parent) : ElidingButton(parent), app_(app) {
    setObjectName("top-bar-progress");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setIconSize({kIconSize, kIconSize});
    ring_ = spinnerIn(this);
    connect(this, &QPushButton::clicked, this, &ProgressButton::_toggle);
    connect(&app_.exportService(), &ExportService::changed, this, &ProgressButton::_refresh);
    _refresh();
}

// An export counts as running while done is below total: 3 of 12 sets the ring to 0.25 and the
// text to "3/12". The blank icon takes the glyph's place while the ring shows.
void ProgressButton::_refresh() {
    const ExportService& exports = app_.exportService();
    const int done = exports.done();
    const int total = exports.total();
    const bool running = done < total;
    ring_->setVisible(running);
    if (running) {
        ring_->setValue(total > 0 ? std::optional<double>(double(done) / total) : std::nullopt);
        setIcon(blankIcon(kIconSize));
        setText(QString::number(done) + '/' + QString::number(total));
    } else {
        setIcon(glyphIcon(Icon::progressActivity, kIconSize, StudioTheme::colors(this).text));
        setText(l10n::tr(QStringLiteral("Progress")));
    }
}

void ProgressButton::_toggle() {
    if (ProgressPanel* open = panel()) {
        open->close();
        return;
    }
    panel_ = new ProgressPanel(app_, this);
    // Placed before it is shown, so it appears at its final size and position.
    panel_->place();
    panel_->show();
}

void ProgressButton::changeEvent(QEvent* event) {
    ElidingButton::changeEvent(event);
    // The glyph is drawn in a theme colour and the label is translated, so both are made again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange) _refresh();
}
