/*
 * Lays out the kiosk buttons and, on a click, runs a coroutine that puts the kiosk in place of the
 * dialogs the row sits in. It walks from the row's window up through the owning windows, collects
 * the dialogs and finds the navigator, hides the dialogs, waits until the kiosk has ended and
 * shows them again. Colours and texts are applied in the constructor and again from `event` when
 * the palette, style or language changes.
 */
#include "app/kiosk/kiosk_actions.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "app/kiosk/kiosk_page.h"
#include "app/kiosk/kiosk_settings_dialog.h"
#include "app/l10n/tr.h"
#include "app/ui/navigator.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kSpacing = 8;

// The dialogs the row is shown in, innermost first, up to the window with the navigator (a
// dialog is a window of its own, outside the navigator's widgets, and may open over another).
struct Holders {
    Navigator* navigator = nullptr;
    std::vector<QPointer<QDialog>> dialogs;
};

// The window a dialog opened over, or none.
QWidget* ownerOf(QWidget* window) { return window->parentWidget() ? window->parentWidget()->window() : nullptr; }

// Follows the chain of owners up to a window that is no dialog. If the chain ends on a dialog
// without an owner, `navigator` stays null and `openKioskOver` returns before hiding anything.
Holders holdersOf(QWidget* row) {
    Holders holders;
    for (QWidget* window = row->window(); window; window = ownerOf(window)) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog) {
            holders.navigator = qobject_cast<Navigator*>(window);
            if (!holders.navigator) holders.navigator = window->findChild<Navigator*>();
            return holders;
        }
        holders.dialogs.push_back(dialog);
    }
    return holders;
}

QCoro::Task<> openKioskOver(QPointer<QWidget> row, AppController& app) {
    Holders holders = holdersOf(row);
    if (!holders.navigator) co_return;
    for (const QPointer<QDialog>& dialog : holders.dialogs) dialog->hide();
    auto opened = openKiosk(holders.navigator->currentWidget(), app);
    co_await opened;
    // Outermost first, the reverse of the collected order: with B opened over A the list is B, A,
    // so A is shown before B. A dialog destroyed while the kiosk was open has left a null pointer
    // here and is skipped.
    for (auto dialog = holders.dialogs.rbegin(); dialog != holders.dialogs.rend(); ++dialog)
        if (*dialog) (*dialog)->show();
}

}  // namespace

KioskActions::KioskActions(AppController& app, bool withSettings, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("kiosk-actions"));
    auto* row = new FlowLayout(kSpacing, this);
    row->setContentsMargins(0, 0, 0, 0);

    open_ = new QPushButton(this);
    open_->setObjectName(QStringLiteral("kiosk-open"));
    StudioTheme::setVariant(open_, "filled");
    open_->setCursor(Qt::PointingHandCursor);
    connect(open_, &QPushButton::clicked, this, &KioskActions::_openKiosk);
    row->addWidget(open_);

    if (withSettings) {
        settings_ = new QPushButton(this);
        settings_->setObjectName(QStringLiteral("kiosk-settings"));
        settings_->setCursor(Qt::PointingHandCursor);
        connect(settings_, &QPushButton::clicked, this, [this] { showKioskSettingsDialog(this, app_); });
        row->addWidget(settings_);
    }
    _applyColors();
    _retranslate();
}

bool KioskActions::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) _applyColors();
    if (event->type() == QEvent::LanguageChange) _retranslate();
    return QWidget::event(event);
}

// The returned task is dropped: a QCoro task starts at once and runs on without its handle.
void KioskActions::_openKiosk() { openKioskOver(this, app_); }

void KioskActions::_applyColors() {
    const qreal iconSize = StudioTheme::of(this).metrics.iconSize;
    const QSize size(qRound(iconSize), qRound(iconSize));
    const StudioColors& colors = StudioTheme::colors(this);
    // The glyphs are drawn in a fixed colour, so a palette change needs new icons.
    open_->setIcon(glyphIcon(Icon::storefront, iconSize, colors.onAccent));
    open_->setIconSize(size);
    if (settings_) {
        settings_->setIcon(glyphIcon(Icon::tune, iconSize, colors.text));
        settings_->setIconSize(size);
    }
}

void KioskActions::_retranslate() {
    open_->setText(l10n::tr(QStringLiteral("Open kiosk")));
    if (settings_) settings_->setText(l10n::tr(QStringLiteral("Kiosk settings…")));
}
