/*
 * Builds the dialog in which staff set up the kiosk, and saves each edit as it is typed, without a
 * separate save step. The view hands every edit to the settings object from the app controller;
 * that object's change signal brings control back to the view, which compares what is typed with
 * what is in force and updates the notes under the fields. The dialog around the view gives it a
 * theme and follows the content's height, refitting when the content's layout changes. The
 * coroutine at the end opens the dialog as a popup.
 */
#include "app/kiosk/kiosk_settings_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/kiosk/account_panel.h"
#include "app/kiosk/int_field.h"
#include "app/kiosk/kiosk_actions.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/scrolling_dialog.h"
#include "app/ui/popup_route.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// The upper limit, and also the width that _fit() gives the dialog; only the height varies.
constexpr int kMaxWidth = 720;
constexpr int kMaxHeight = 760;
constexpr int kFieldGap = 12;
constexpr int kPinDigits = 8;

// Word wrap makes the label's height depend on its width, which is why _fit() asks the content for
// its height at a given width.
ThemedLabel* note(QWidget* parent) {
    auto* label = new ThemedLabel(&TextTheme::bodySmall, parent);
    label->color(&StudioColors::textMuted);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Creates the widgets without texts, then lets _retranslate() fill them in, so first display and a
// language change share one path. `app` is kept by reference and must outlive the view.
KioskSettingsView::KioskSettingsView(AppController& app, QWidget* parent) : QWidget(parent), app_(app) {
    KioskSettings& kiosk = app_.kiosk();
    const ScrollingDialogColumn body = makeScrollingDialogColumn(this, QStringLiteral("kiosk-settings-close"));
    scroll_ = body.scroll;
    QWidget* content = body.content;
    QVBoxLayout* column = body.column;
    title_ = body.title;
    close_ = body.close;
    connect(close_, &QAbstractButton::clicked, this, &KioskSettingsView::closePressed);

    intro_ = note(content);
    column->addWidget(intro_);
    column->addSpacing(16);
    column->addWidget(new KioskActions(app_, false, content));
    column->addSpacing(24);

    accountTitle_ = new ThemedLabel(&TextTheme::labelSmall, content);
    column->addWidget(accountTitle_);
    column->addSpacing(8);
    column->addWidget(new KioskAccountPanel(app_, content));
    column->addSpacing(24);

    staffTitle_ = new ThemedLabel(&TextTheme::labelSmall, content);
    column->addWidget(staffTitle_);
    column->addSpacing(8);
    auto* fields = new QHBoxLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(kFieldGap);
    pin_ = new IntField(QStringLiteral("kiosk-staff-pin"), kiosk.staffPin(), {.maxDigits = kPinDigits, .obscured = true},
                        [this](const QString& text) { app_.kiosk().update({.staffPin = text}); }, content);
    // An empty field is passed on as no value, because toInt() would turn it into 0, a number
    // nobody typed.
    idle_ = new IntField(QStringLiteral("kiosk-idle-seconds"), QString::number(kiosk.idleSeconds()), {},
                         [this](const QString& text) {
                             app_.kiosk().update({.idleSeconds = text.isEmpty() ? std::nullopt : std::optional(text.toInt())});
                         },
                         content);
    // Equal stretch shares the width evenly; top alignment keeps the two fields level when a note
    // makes only one of them taller.
    fields->addWidget(pin_, 1, Qt::AlignTop);
    fields->addWidget(idle_, 1, Qt::AlignTop);
    column->addLayout(fields);
    column->addSpacing(8);
    forgotten_ = note(content);
    forgotten_->setObjectName(QStringLiteral("kiosk-pin-forgotten"));
    column->addWidget(forgotten_);
    column->addSpacing(16);

    pinNote_ = note(content);
    sessionNote_ = note(content);
    styleNote_ = note(content);
    for (ThemedLabel* label : {pinNote_, sessionNote_, styleNote_}) {
        column->addWidget(label);
        column->addSpacing(8);
    }
    column->addStretch(1);

    // Connected only after the fields and labels exist, since the slot uses them without null
    // checks.
    connect(&kiosk, &KioskSettings::changed, this, &KioskSettingsView::_showInForce);
    _retranslate();
}

void KioskSettingsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

void KioskSettingsView::_showInForce() {
    const KioskSettings& kiosk = app_.kiosk();
    // A refused or clamped value would otherwise look stored.
    pin_->setNote(pin_->text().size() < 4 ? l10n::tr(QStringLiteral("4 to 8 digits. The PIN in force stays as it was."))
                                          : QString(),
                  true);
    // The note compares numbers, not text: with 30 in force, typing 20 shows it and typing 030
    // does not. Empty text is tested separately because it has no number to compare.
    const QString idle = idle_->text();
    idle_->setNote(idle.isEmpty() || idle.toInt() != kiosk.idleSeconds()
                       ? l10n::tr(QStringLiteral("In force: {n} s (30 to 600)"), {{QStringLiteral("n"), kiosk.idleSeconds()}})
                       : QString());
    forgotten_->setText(kiosk.remembered() ? QString() : l10n::tr(QStringLiteral("The PIN lasts until Orvela closes.")));
    // Hiding the label as well as emptying it takes its line out of the layout.
    forgotten_->setVisible(!kiosk.remembered());
}

void KioskSettingsView::_retranslate() {
    title_->setText(l10n::tr(QStringLiteral("Kiosk")));
    const QString close = l10n::tr(QStringLiteral("Close"));
    close_->setToolTip(close);
    close_->setAccessibleName(close);
    intro_->setText(l10n::tr(QStringLiteral(
        "Customers book and pay on the studio’s web or at its counter; the PIN on their receipt starts the shoot "
        "here, and their photos go to the order’s page.")));
    accountTitle_->setText(l10n::tr(QStringLiteral("STUDIO ACCOUNT")));
    staffTitle_->setText(l10n::tr(QStringLiteral("STAFF")));
    pin_->setCaption(l10n::tr(QStringLiteral("Staff PIN (4–8 digits)")));
    idle_->setCaption(l10n::tr(QStringLiteral("Start over when idle (seconds)")));
    pinNote_->setText(l10n::tr(QStringLiteral(
        "In the kiosk, Esc or a long press on the logo asks for the staff PIN: skip a step, end the session or exit.")));
    sessionNote_->setText(
        l10n::tr(QStringLiteral("The session time and the time warning come with each order from the studio’s web.")));
    styleNote_->setText(l10n::tr(QStringLiteral(
        "Filters, beauty, the countdown, the remote and the video are set in Style & shooting on the start screen.")));
    // The notes hold translated text too, so they are rebuilt here. This call also sets them for
    // the first time during construction.
    _showInForce();
}

KioskSettingsDialog::KioskSettingsDialog(AppController& app, QWidget* window) : QDialog(window) {
    setObjectName(QStringLiteral("kiosk-settings-dialog"));
    setModal(true);
    setMaximumSize(kMaxWidth, kMaxHeight);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new KioskSettingsView(app, this);
    layout->addWidget(view_);
    connect(view_, &KioskSettingsView::closePressed, this, &QDialog::reject);
    // The filter sits on the scrolled content because that widget receives the layout requests of
    // its own column; the dialog's layout sees only the view.
    view_->scroll()->widget()->installEventFilter(this);
    setWindowTitle(l10n::tr(QStringLiteral("Kiosk")));
}

void KioskSettingsDialog::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored, and need no new fit.
    if (!event->spontaneous()) _fit();
    QDialog::showEvent(event);
}

bool KioskSettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    // A field's note that comes or goes changes the content's height.
    if (event->type() == QEvent::LayoutRequest && isVisible()) _fit();
    return QDialog::eventFilter(watched, event);
}

void KioskSettingsDialog::_fit() {
    // As tall as the content in the theme's fonts, up to the limit; measured beside a scroll
    // bar, so that a bar shown for a moment does not wrap the texts onto more lines.
    const QScrollArea* scroll = view_->scroll();
    const int width = kMaxWidth - scroll->verticalScrollBar()->sizeHint().width();
    // Content 600 high gives a dialog of 720 by 600; content 900 high is cut to 760 and the rest
    // is reached by scrolling.
    resize(kMaxWidth, std::min(kMaxHeight, scroll->widget()->heightForWidth(width)));
}

// `parent` must not be null, as its window becomes the dialog's parent and the source of its
// theme. `app` must stay alive until the awaited popup has finished.
QCoro::Task<> showKioskSettingsDialog(QWidget* parent, AppController& app) {
    co_await openPopup(parent, QStringLiteral("kiosk-settings"), new KioskSettingsDialog(app, parent->window()));
}
