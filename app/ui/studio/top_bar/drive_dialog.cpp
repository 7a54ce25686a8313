/*
 * Builds the Drive popup, keeps it in step with the uploader and runs sign-in and sign-out as
 * coroutines. The account and upload controls are made only when sign-in is available; otherwise
 * account_ stays null and _refresh does nothing. The operator's choices go to the uploader, whose
 * changed signal leads back to _refresh, which also refits a visible dialog. The coroutines may
 * outlast the dialog, so they hold it in a QPointer and test that before they touch it.
 */
#include "app/ui/studio/top_bar/drive_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <qcoro/qcorotask.h>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "app/services/app_controller.h"
#include "app/ui/navigator.h"
#include "app/ui/snack_bar.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kPadding = 24;
// The order is also that of the combo box's rows: row n stands for kWhats[n], both when a row is
// chosen and when _refresh selects one.
constexpr std::array kWhats{DriveUploadWhat::originals, DriveUploadWhat::edited, DriveUploadWhat::both};

// The failure's text as the operator reads it.
QString reasonOf(const std::exception& error) {
    if (const auto* auth = dynamic_cast<const DesktopAuthException*>(&error)) return auth->text();
    return QString::fromUtf8(error.what());
}

// Wrapping makes a label's height depend on its width, which _fit takes into account. Plain text
// keeps a string from outside, such as the account's e-mail, from being read as markup.
ThemedLabel* label(const char* key, ThemedLabel::Style style, QWidget* parent) {
    auto* made = new ThemedLabel(style, parent);
    made->setObjectName(QString::fromLatin1(key));
    made->setWordWrap(true);
    made->setTextFormat(Qt::PlainText);
    return made;
}

QPushButton* button(const char* key, const QString& text, QWidget* parent) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(key));
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

}  // namespace

DriveDialog::DriveDialog(AppController& app, QWidget* anchor)
    : QDialog(anchor->window(), Qt::Popup), app_(app), anchor_(anchor) {
    setObjectName("drive-dialog");
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(anchor));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    body_ = new QWidget;
    auto* items = new QVBoxLayout(body_);
    items->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    items->setSpacing(12);
    // A name, not a text of the interface.
    ThemedLabel* title = label("drive-dialog-title", &TextTheme::headlineSmall, body_);
    title->setText(QStringLiteral("Google Drive"));
    items->addWidget(title);
    if (app_.drive().signInAvailable()) {
        items->addWidget(_signInBody());
    } else {
        ThemedLabel* text = label("drive-dialog-no-client", &TextTheme::bodyMedium, body_);
        text->setText(l10n::tr(QStringLiteral(
            "This build has no Google sign-in for desktop. Build it with the desktop OAuth client (see README › "
            "Google Drive on desktop).")));
        items->addWidget(text);
    }
    items->addStretch(1);

    scroll_ = new QScrollArea(this);
    scroll_->setWidget(body_);
    // The body follows the viewport's width, so long labels wrap instead of running off the side,
    // where no scroll bar is offered.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll_);
    setAutoFillBackground(true);
    // State before size: _refresh decides which rows are visible, and _fit measures those rows.
    _refresh();
    _fit();
}

QWidget* DriveDialog::_signInBody() {
    auto* part = new QWidget(body_);
    auto* items = new QVBoxLayout(part);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);

    auto* accountRow = new QHBoxLayout;
    accountRow->setSpacing(12);
    account_ = label("drive-dialog-account", &TextTheme::bodyLarge, part);
    accountRow->addWidget(account_, 1);
    signIn_ = button("drive-dialog-sign-in", l10n::tr(QStringLiteral("Sign in")), part);
    StudioTheme::setVariant(signIn_, "filled");
    signOut_ = button("drive-dialog-sign-out", l10n::tr(QStringLiteral("Sign out")), part);
    accountRow->addWidget(signIn_);
    accountRow->addWidget(signOut_);
    items->addLayout(accountRow);
    notRemembered_ = label("drive-dialog-not-remembered", &TextTheme::bodySmall, part);
    notRemembered_->color(&StudioColors::textMuted);
    notRemembered_->setText(l10n::tr(QStringLiteral("No keyring keeps this sign-in: it lasts until Orvela closes.")));
    items->addWidget(notRemembered_);

    auto_ = new SwitchRow(QStringLiteral("drive-dialog-auto"), l10n::tr(QStringLiteral("Upload automatically")), part);
    auto_->setSubtitle(l10n::tr(QStringLiteral("New shots and edited copies go up as they appear.")));
    items->addWidget(auto_);
    auto* whatRow = new QHBoxLayout;
    whatRow->setSpacing(12);
    ThemedLabel* whatTitle = label("drive-dialog-what-title", &TextTheme::bodyMedium, part);
    whatTitle->setText(l10n::tr(QStringLiteral("What goes up")));
    whatRow->addWidget(whatTitle, 1);
    what_ = new QComboBox(part);
    what_->setObjectName("drive-dialog-what");
    for (const DriveUploadWhat what : kWhats) what_->addItem(labelOf(what));
    whatRow->addWidget(what_);
    items->addLayout(whatRow);

    connect(signIn_, &QPushButton::clicked, this, &DriveDialog::_signIn);
    connect(signOut_, &QPushButton::clicked, this, &DriveDialog::_signOut);
    connect(auto_, &SwitchRow::switched, this, [this](bool on) { app_.drive().setAutoUpload(on); });
    // activated comes from the user's choice only, so the setCurrentIndex in _refresh is not
    // written back to the uploader.
    connect(what_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(kWhats.size())) app_.drive().setWhat(kWhats[std::size_t(index)]);
    });
    connect(&app_.drive(), &DriveUploader::changed, this, &DriveDialog::_refresh);
    return part;
}

void DriveDialog::_refresh() {
    // Without the sign-in part none of the controls below exist; account_ stands for them all.
    if (!account_) return;
    const DriveUploader& drive = app_.drive();
    const bool signedIn = drive.email().has_value();
    account_->setText(drive.email().value_or(l10n::tr(QStringLiteral("Not signed in"))));
    signIn_->setVisible(!signedIn);
    signOut_->setVisible(signedIn);
    signIn_->setEnabled(!busy_);
    signOut_->setEnabled(!busy_);
    notRemembered_->setVisible(signedIn && !drive.remembered());
    auto_->setOn(drive.autoUpload());
    // The distance from the start is the row: edited is one past the beginning, so row 1 is
    // selected.
    const auto chosen = std::find(kWhats.begin(), kWhats.end(), drive.what());
    what_->setCurrentIndex(int(chosen - kWhats.begin()));
    // While hidden there is nothing to refit; showEvent does it when the dialog appears.
    if (isVisible()) _fit();
}

void DriveDialog::_signIn() {
    busy_ = true;
    _refresh();
    // The lambda captures nothing and takes all it needs as parameters, which the coroutine keeps
    // in its frame. Captures would go with the temporary lambda at the end of this statement,
    // while the coroutine still waits. app is kept as a reference and must outlive the wait.
    [](QPointer<DriveDialog> self, AppController& app, QPointer<QWidget> anchor) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            auto signingIn = app.drive().signIn();
            co_await signingIn;
        } catch (const std::exception& error) {
            // Only stored here, so that busy_ is cleared after success and failure alike before
            // the message appears.
            failure = l10n::tr(QStringLiteral("Could not sign in: {error}"), {{"error", reasonOf(error)}});
        }
        // Null when the dialog was destroyed during the wait. The failure is still told below as
        // long as the anchor lives.
        if (self) {
            self->busy_ = false;
            self->_refresh();
        }
        if (failure && anchor) showSnackBar(anchor, *failure);
    }(this, app_, anchor_);
}

// Runs like _signIn: busy_ disables both buttons first, and the coroutine clears it when the
// uploader is done or has thrown.
void DriveDialog::_signOut() {
    busy_ = true;
    _refresh();
    [](QPointer<DriveDialog> self, AppController& app, QPointer<QWidget> anchor) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            auto signingOut = app.drive().signOut();
            co_await signingOut;
        } catch (const std::exception& error) {
            failure = l10n::tr(QStringLiteral("Could not sign out: {error}"), {{"error", reasonOf(error)}});
        }
        if (self) {
            self->busy_ = false;
            self->_refresh();
        }
        if (failure && anchor) showSnackBar(anchor, *failure);
    }(this, app_, anchor_);
}

// At most 480 x 720 and inside the window, as tall as the body; it scrolls beyond.
void DriveDialog::_fit() {
    // The margin counts on both sides: a window 400 wide and 700 high allows 400 - 64 = 336 by 700
    // - 64 = 636.
    int width = kMaxWidth;
    int height = kMaxHeight;
    const QWidget* window = parentWidget();
    if (window) {
        width = std::min(width, window->width() - 2 * kWindowMargin);
        height = std::min(height, window->height() - 2 * kWindowMargin);
    }
    // A floor for tiny windows: one 240 wide would allow 176, which is raised to 200 at the cost
    // of the margin.
    width = std::max(width, 200);
    height = std::max(height, 200);
    // Polishing applies the style's fonts, and activating the layout takes in rows just shown or
    // hidden; measured earlier, the height could be out of date.
    body_->ensurePolished();
    QLayout* items = body_->layout();
    items->activate();
    const int wanted = items->hasHeightForWidth() ? items->totalHeightForWidth(width) : items->sizeHint().height();
    // The scroll area measures wrapped text at its narrowest and would scroll content that fits.
    scroll_->setVerticalScrollBarPolicy(wanted <= height ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The size is set before the move, because the centring reads it. In a window at x = 100 and
    // 1000 wide, a dialog of 480 lands at 100 + 260 = 360.
    setFixedSize(width, std::min(wanted, height));
    if (window) {
        const QRect area = window->geometry();
        move(area.x() + (area.width() - this->width()) / 2, area.y() + (area.height() - this->height()) / 2);
    }
}

// Replaces QDialog::open, which would make the dialog window-modal; the result is cleared as
// there.
void DriveDialog::open() {
    setResult(0);
    show();
}

void DriveDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window may have been moved or resized since the constructor measured it.
    _fit();
}

void showDriveDialog(AppController& app, QWidget* anchor) {
    auto* dialog = new DriveDialog(app, anchor);
    if (Navigator* navigator = Navigator::of(anchor)) {
        navigator->showPopup(QStringLiteral("drive"), dialog);
    } else {
        // On this path the dialog deletes itself when closed; no caller keeps a pointer to it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}
