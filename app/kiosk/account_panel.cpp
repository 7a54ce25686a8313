/*
 * Builds the widgets of the account panel once, then shows each state by changing visibility,
 * texts and icons. The constructor makes the three boxes and the error line, connects the change
 * signals and calls _applyStyle, which ends in _show, so the panel is filled as soon as it exists.
 * After that both signals and a change of language lead to _show, while a change of palette or
 * style goes through _applyStyle first. The buttons only start operations on the account, and the
 * panel follows their progress through the account's state. showAccountDialog puts the panel in a
 * dialog that keeps fitting its height.
 */
#include "app/kiosk/account_panel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/initial_badge.h"
#include "app/ui/popup_route.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kBoxRadius = 4;
constexpr qreal kCodeSpacing = 4;
constexpr qreal kDriveIconSize = 24;
constexpr qreal kRefreshIconSize = 20;
constexpr int kRefreshSide = 36;
constexpr int kDialogMaxWidth = 560;
constexpr int kDialogMargin = 24;

// A wrapping label needs more height the narrower it gets, which is why FittedDialog asks for its
// height by width.
ThemedLabel* wrapped(ThemedLabel::Style style, QWidget* parent) {
    auto* label = new ThemedLabel(style, parent);
    label->setWordWrap(true);
    return label;
}

// Makes a button without text: _show sets the texts, so that a change of language reaches them
// too. The key becomes the object name, and a null variant leaves the button's default look.
QPushButton* button(const char* key, const char* variant, QWidget* parent) {
    auto* made = new QPushButton(parent);
    made->setObjectName(QString::fromLatin1(key));
    if (variant) StudioTheme::setVariant(made, variant);
    made->setCursor(Qt::PointingHandCursor);
    return made;
}

// Runs an operation of the account unwatched: what it reports shows through the account, and
// a failure other than the server's is logged.
template <typename Result>
void runLogged(QCoro::Task<Result> task, const char* what) {
    // The lambda captures nothing and takes the task and the text as parameters, because a
    // coroutine keeps its parameters in its own frame, while captures would die with the temporary
    // lambda at its first suspension. Only the pointer `what` is kept, so it must outlive the run,
    // as the string literals passed here do.
    [](QCoro::Task<Result> task, const char* what) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            qWarning("[account] %s: %s", what, error.what());
        }
    }(std::move(task), what);
}

// A dialog as tall as its content, whose height follows the panel's state.
class FittedDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // A layout request comes when the content's size needs change, for instance when another box
    // is shown or a text wraps onto one more line. The base class handles it first; then the
    // height is set anew for the present width, which stays as it is.
    bool event(QEvent* event) override {
        const bool handled = QDialog::event(event);
        if (event->type() == QEvent::LayoutRequest) resize(width(), heightForWidth(width()));
        return handled;
    }
};

// The name the account goes by: its name, else its e-mail, else none.
std::optional<QString> givenName(const BoothAccount& account) {
    // An empty name counts as no name, so the e-mail takes its place.
    if (account.accountName && !account.accountName->isEmpty()) return account.accountName;
    return account.accountEmail;
}

}  // namespace

// A box with corners rounded by 4, filled and rimmed in colours of the theme.
class KioskAccountPanel::Box : public QWidget {
public:
    using ColorRole = QColor StudioColors::*;

    // The colours are kept as members of StudioColors, not as values, and are looked up at each
    // paint, so a new theme needs no call to the box. Without a rim only the fill is drawn.
    Box(ColorRole fill, std::optional<ColorRole> rim, QWidget* parent) : QWidget(parent), fill_(fill), rim_(rim) {}

    void setRim(ColorRole rim) {
        rim_ = rim;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(rim_ ? QPen(colors.*(*rim_), 1) : QPen(Qt::NoPen));
        painter.setBrush(colors.*fill_);
        // A pen 1 wide is centred on its path, so the path lies half a pixel inside the widget. In
        // a box 100 wide it runs from 0.5 to 99.5 and the rim covers 0 to 100; without the inset
        // half of the rim would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
    }

private:
    ColorRole fill_;
    std::optional<ColorRole> rim_;
};

// The order matters: _applyStyle and _show use the widgets of every box, so all of them must exist
// before the signals are connected and the first showing runs.
KioskAccountPanel::KioskAccountPanel(AppController& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("kiosk-account"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(signedOut_ = _makeSignedOut());
    column->addWidget(linking_ = _makeLinking());
    column->addWidget(signedIn_ = _makeSignedIn());
    error_ = wrapped(&TextTheme::bodySmall, this);
    error_->setObjectName(QStringLiteral("kiosk-account-error"));
    error_->color(&StudioColors::danger);
    // Error texts are shown letter for letter; with automatic detection, characters that look like
    // markup could be taken for rich text.
    error_->setTextFormat(Qt::PlainText);
    column->addWidget(error_);

    // With the panel as receiver, Qt drops both connections when it is destroyed, so a late change
    // cannot reach a deleted panel.
    connect(&app_.account(), &KioskAccount::changed, this, &KioskAccountPanel::_show);
    connect(&app_.kiosk(), &KioskSettings::changed, this, &KioskAccountPanel::_show);
    _applyStyle();
}

QWidget* KioskAccountPanel::_makeSignedOut() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    signedOutNote_ = wrapped(&TextTheme::bodySmall, box);
    signedOutNote_->color(&StudioColors::textMuted);
    column->addWidget(signedOutNote_);
    signIn_ = button("kiosk-signin", "filled", box);
    signInSpinner_ = spinnerIn(signIn_);
    // The run does not hold the panel: closing the dialog leaves a sign-in under way, and a panel
    // opened later shows whatever state the account has by then.
    connect(signIn_, &QPushButton::clicked, this, [this] { runLogged(app_.account().signIn(), "sign-in"); });
    column->addWidget(signIn_, 0, Qt::AlignLeft);
    return box;
}

// This box is visible only while the account has a link code. Its spinner therefore needs no
// switching of its own: it stands for the wait for approval and goes with the box.
QWidget* KioskAccountPanel::_makeLinking() {
    auto* box = new Box(&StudioColors::panel, std::nullopt, this);
    box->setObjectName(QStringLiteral("kiosk-signin-linking"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    approveText_ = wrapped(&TextTheme::bodyMedium, box);
    code_ = new QLabel(box);
    code_->setObjectName(QStringLiteral("kiosk-signin-code"));
    code_->setTextFormat(Qt::PlainText);
    // The code can be selected with mouse or keyboard, so it can be copied instead of typed.
    code_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    linkingHint_ = wrapped(&TextTheme::bodySmall, box);
    linkingHint_->color(&StudioColors::textMuted);
    // The casts give the list one element type; the compiler cannot deduce one from a mix of
    // ThemedLabel and QLabel pointers.
    for (QLabel* label : {static_cast<QLabel*>(approveText_), code_, static_cast<QLabel*>(linkingHint_)}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    column->addWidget(new Spinner(20, 2, box), 0, Qt::AlignHCenter);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    reopen_ = button("kiosk-signin-reopen", "text", box);
    connect(reopen_, &QPushButton::clicked, this, [this] { app_.account().reopenSignInPage(); });
    cancel_ = button("kiosk-signin-cancel", "text", box);
    connect(cancel_, &QPushButton::clicked, this, [this] { app_.account().cancelSignIn(); });
    actions->addWidget(reopen_);
    actions->addWidget(cancel_);
    actions->addStretch(1);
    column->addLayout(actions);
    return box;
}

QWidget* KioskAccountPanel::_makeSignedIn() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* who = new QHBoxLayout;
    who->setSpacing(12);
    // The badge starts without a name; _showSignedIn gives it one once there is an account to
    // show.
    avatar_ = new InitialBadge(&StudioColors::accentSoft, QString(), box);
    who->addWidget(avatar_);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    name_ = new ThemedLabel(&TextTheme::titleSmall, box);
    name_->setObjectName(QStringLiteral("kiosk-account-name"));
    detail_ = wrapped(&TextTheme::bodySmall, box);
    detail_->setObjectName(QStringLiteral("kiosk-account-detail"));
    detail_->color(&StudioColors::textMuted);
    // The names and the e-mail come from the account, so they too are shown as plain text.
    for (ThemedLabel* label : {name_, detail_}) {
        label->setTextFormat(Qt::PlainText);
        names->addWidget(label);
    }
    // The names take all the spare width, which keeps the sign-out button at the right edge.
    who->addLayout(names, 1);
    signOut_ = button("kiosk-signout", nullptr, box);
    connect(signOut_, &QPushButton::clicked, this, [this] { runLogged(app_.account().signOut(), "sign-out"); });
    who->addWidget(signOut_);
    column->addLayout(who);

    drive_ = new Box(&StudioColors::surface, &StudioColors::line, box);
    drive_->setObjectName(QStringLiteral("kiosk-drive-status"));
    auto* row = new QHBoxLayout(drive_);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    // The icon, like the box's rim, starts with a provisional look; _showDrive sets both by the
    // state of the drive.
    driveIcon_ = new GlyphLabel(Icon::cloudOff, kDriveIconSize, &StudioColors::danger, false, drive_);
    row->addWidget(driveIcon_, 0, Qt::AlignVCenter);
    driveText_ = wrapped(&TextTheme::bodySmall, drive_);
    driveText_->setObjectName(QStringLiteral("kiosk-drive-text"));
    driveText_->setTextFormat(Qt::PlainText);
    row->addWidget(driveText_, 1);
    driveSetup_ = button("kiosk-drive-setup", "filled", drive_);
    connect(driveSetup_, &QPushButton::clicked, this, [this] { app_.account().openDriveSetup(); });
    row->addWidget(driveSetup_, 0, Qt::AlignVCenter);
    refresh_ = new IconButton(Icon::refresh, kRefreshIconSize, drive_);
    refresh_->setObjectName(QStringLiteral("kiosk-drive-refresh"));
    refresh_->setFixedSize(kRefreshSide, kRefreshSide);
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QAbstractButton::clicked, this, [this] { runLogged(app_.account().refresh(), "refresh"); });
    refreshSpinner_ = new Spinner(16, 2, drive_);
    // The refresh button and its spinner stand next to each other, and _showDrive shows just one
    // of them at a time.
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    row->addWidget(refreshSpinner_, 0, Qt::AlignVCenter);
    column->addWidget(drive_);
    return box;
}

// Icons and the code's font are made from the theme and hold its colours and sizes, so a new
// palette or style has to make them again. A new language only needs the texts set again. The base
// class still gets each event.
bool KioskAccountPanel::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange: _applyStyle(); break;
    case QEvent::LanguageChange: _show(); break;
    default: break;
    }
    return QWidget::event(event);
}

void KioskAccountPanel::_applyStyle() {
    const Theme& theme = StudioTheme::of(this);
    // The code takes the theme's medium headline font, made heavier and spaced by 4 pixels between
    // characters, so that single characters are easy to tell apart. The copy leaves the theme's
    // own font unchanged.
    QFont font = theme.text.headlineMedium.font;
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, kCodeSpacing);
    code_->setFont(font);
    const qreal iconSize = theme.metrics.iconSize;
    const StudioColors& colors = StudioTheme::colors(this);
    signIn_->setIconSize(QSize(qRound(iconSize), qRound(iconSize)));
    reopen_->setIcon(glyphIcon(Icon::openInNew, iconSize, colors.accent));
    reopen_->setIconSize(QSize(qRound(iconSize), qRound(iconSize)));
    // The sign-in button's icon is drawn in the theme's colours too.
    _show();
}

// Decides which one of the three boxes is visible. A link code wins over being signed in: with
// both present, linking is true, signedIn becomes false and only the linking box shows. With
// neither, the signed-out box shows. Texts are set on each call because a change of language also
// ends here.
void KioskAccountPanel::_show() {
    const KioskAccount& account = app_.account();
    const bool linking = account.linkCode().has_value();
    const bool signedIn = !linking && account.signedIn();
    linking_->setVisible(linking);
    signedIn_->setVisible(signedIn);
    signedOut_->setVisible(!linking && !signedIn);

    signedOutNote_->setText(l10n::tr(QStringLiteral(
        "Sign this kiosk in with a studio manager’s account. It then takes the PINs of online bookings and uploads "
        "every shot to the studio’s Google Drive.")));
    const bool connecting = account.connecting();
    // While the server is being reached the button is disabled, so a second click cannot start
    // another sign-in beside the first.
    signIn_->setEnabled(!connecting);
    signInSpinner_->setVisible(connecting);
    const qreal iconSize = StudioTheme::of(this).metrics.iconSize;
    // The blank icon keeps the place of the login icon free for the spinner, so the two are not
    // drawn over each other.
    signIn_->setIcon(connecting ? blankIcon(qRound(iconSize))
                                : glyphIcon(Icon::login, iconSize, StudioTheme::colors(this).onAccent));
    signIn_->setText(connecting ? l10n::tr(QStringLiteral("Connecting to the studio server…"))
                                : l10n::tr(QStringLiteral("Sign in with a manager account")));

    approveText_->setText(l10n::tr(QStringLiteral("Approve this code on the page that opened in your browser:")));
    // The code is read only while linking, when it is known to exist; otherwise the label is
    // emptied so that no old code stays in it.
    code_->setText(linking ? account.linkCode()->userCode : QString());
    linkingHint_->setText(l10n::tr(
        QStringLiteral("Sign in there with a manager account of the studio. This kiosk signs in by itself once approved.")));
    reopen_->setText(l10n::tr(QStringLiteral("Open the page again")));
    cancel_->setText(l10n::tr(QStringLiteral("Cancel")));

    // The signed-in box is filled only when it is shown. What it holds while hidden may be out of
    // date, but it is filled again by the same call that makes it visible.
    if (signedIn) _showSignedIn();
    error_->setText(account.error().value_or(QString()));
    error_->setVisible(account.error().has_value());
}

// Being signed in does not mean that the account's details are there: they may not be loaded, or
// the account may have no name or e-mail. The title then reads "Key entered by hand", while the
// badge gets an empty name, so it does not take an initial from that text.
void KioskAccountPanel::_showSignedIn() {
    const std::optional<BoothAccount>& account = app_.account().account();
    const std::optional<QString> given = account ? givenName(*account) : std::nullopt;
    const QString shown = given.value_or(l10n::tr(QStringLiteral("Key entered by hand")));
    avatar_->setName(given.value_or(QString()));
    name_->setText(shown);
    QStringList parts;
    if (account) {
        // The e-mail is left out when it already is the title. An account without a name, with the
        // kiosk "Hall" in the studio "North", has its e-mail as title and "Kiosk “Hall” · North"
        // below; with a name, the e-mail comes first in the lower line. With no parts at all the
        // line is hidden and takes no room.
        if (account->accountEmail && *account->accountEmail != shown) parts << *account->accountEmail;
        if (!account->kioskName.isEmpty())
            parts << l10n::tr(QStringLiteral("Kiosk “{name}”"), {{QStringLiteral("name"), account->kioskName}});
        if (!account->studioName.isEmpty()) parts << account->studioName;
    }
    detail_->setText(parts.join(QStringLiteral(" · ")));
    detail_->setVisible(!parts.isEmpty());
    signOut_->setText(l10n::tr(QStringLiteral("Sign out")));
    _showDrive();
}

// Tells four states apart, and the order of the tests counts: no details yet, ready, connected but
// not ready (it worked and has to be connected again), and not connected.
void KioskAccountPanel::_showDrive() {
    const KioskAccount& kiosk = app_.account();
    const std::optional<BoothAccount>& account = kiosk.account();
    const bool ready = account && account->driveReady;
    QString text;
    if (!account) {
        text = l10n::tr(QStringLiteral("Checking the studio’s Google Drive…"));
    } else if (ready) {
        text = l10n::tr(QStringLiteral("Google Drive: {email}. Every shot uploads to the order’s folder as it is taken."),
                        {{QStringLiteral("email"), account->driveEmail.value_or(QString())}});
    } else if (account->driveConnected) {
        text = l10n::tr(QStringLiteral("The studio’s Google Drive stopped working. A manager needs to connect it again."));
    } else {
        text = l10n::tr(QStringLiteral(
            "The studio’s Google Drive is not connected. Online sessions cannot start until a manager connects it."));
    }
    driveText_->setText(text);
    // Anything but ready gets the crossed cloud and the danger colours, including the time before
    // the account's details have come.
    driveIcon_->setIcon(ready ? Icon::cloudDone : Icon::cloudOff);
    driveIcon_->setColor(ready ? &StudioColors::accent : &StudioColors::danger);
    drive_->setRim(ready ? &StudioColors::line : &StudioColors::danger);
    driveSetup_->setText(l10n::tr(QStringLiteral("Connect Google Drive")));
    // The setup button waits for the details: without an account it is not yet known whether the
    // drive needs connecting.
    driveSetup_->setVisible(account && !ready);
    // The button has only an icon, so the same text serves as its tooltip and as its name for
    // screen readers.
    const QString check = l10n::tr(QStringLiteral("Check again"));
    refresh_->setToolTip(check);
    refresh_->setAccessibleName(check);
    refresh_->setVisible(!kiosk.refreshing());
    refreshSpinner_->setVisible(kiosk.refreshing());
}

// Both arguments are used until the dialog closes, because the coroutine keeps only the pointer
// and the reference: the caller must keep the two objects alive that long.
QCoro::Task<> showAccountDialog(QWidget* parent, AppController& app) {
    // Not awaited: the panel shows the stored account until the answer comes.
    runLogged(app.account().refresh(), "refresh");
    auto* dialog = new FittedDialog(parent->window());
    dialog->setObjectName(QStringLiteral("kiosk-account-dialog"));
    dialog->setModal(true);
    dialog->setMaximumWidth(kDialogMaxWidth);
    // The panel reads its theme while it is being built, so the dialog gets the theme of the
    // parent's window before anything is put into it.
    StudioTheme::install(dialog, StudioTheme::of(parent->window()));
    dialog->setAutoFillBackground(true);
    dialog->setWindowTitle(l10n::tr(QStringLiteral("Studio account")));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(kDialogMargin, kDialogMargin, kDialogMargin, kDialogMargin);
    column->setSpacing(12);
    auto* title = new ThemedLabel(&TextTheme::titleLarge, dialog);
    title->setText(dialog->windowTitle());
    column->addWidget(title);
    column->addWidget(new KioskAccountPanel(app, dialog));
    QPushButton* close = button("kiosk-account-close", "text", dialog);
    close->setText(l10n::tr(QStringLiteral("Close")));
    // The button closes by the same path as the Escape key.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    // The first size is set by hand, after all content is in: 560 wide and as high as the texts
    // need when wrapped to that width. Later changes of height are left to FittedDialog.
    dialog->resize(kDialogMaxWidth, dialog->heightForWidth(kDialogMaxWidth));
    co_await openPopup(parent, QStringLiteral("account"), dialog);
}
