/*
 * Lets the operator choose where a look is used and then applies it. The constructor builds the
 * options and buttons, and from then on changes go through a few members, the chosen target, the
 * saving flag and the error, which _show() copies into the widgets. Clicking an option changes the
 * target; the save button starts a coroutine that calls the online service, updates the local
 * kiosk where concerned and refreshes the account. Success accepts the dialog, which
 * showApplyDialog() reports as true, while a failure keeps it open with an error line.
 */
#include "app/ui/kiosk_theme_picker/apply_dialog.h"

#include <QAbstractButton>
#include <QDebug>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/kiosk_account.h"
#include "app/ui/kiosk_theme_picker/theme_use.h"
#include "app/ui/popup_route.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

using Target = OnlineOrders::ThemeTarget;

constexpr int kMargin = 24;
constexpr int kOptionPadding = 12;
constexpr qreal kOptionRadius = 6;
constexpr qreal kUnusableOpacity = 0.45;

// The key goes untranslated into object names; title and subtitle are the English texts handed to
// the translation lookup.
struct TargetTexts {
    const char* key;
    const char* title;
    const char* subtitle;
};

TargetTexts textsOf(Target target) {
    switch (target) {
    case Target::guest: return {"guest", "Customer pages", "Booking, album and print pages."};
    case Target::kiosk: return {"kiosk", "Booths", "Every booth of the studio."};
    case Target::both: return {"both", "Both", "The same look from booking to getting the photos."};
    }
    // Reached only for a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new target is not handled.
    return {"", "", ""};
}

// One place to choose, its title over its subtitle; framed in the accent colour while chosen,
// faded while it cannot be chosen.
class TargetOption : public QAbstractButton {
public:
    TargetOption(Target target, bool usable, QWidget* parent) : QAbstractButton(parent) {
        const TargetTexts texts = textsOf(target);
        setObjectName(QStringLiteral("theme-target-") + QString::fromLatin1(texts.key));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(kOptionPadding, kOptionPadding, kOptionPadding, kOptionPadding);
        column->setSpacing(2);
        auto* title = new ThemedLabel(&TextTheme::titleSmall, this);
        title->setText(l10n::tr(QString::fromLatin1(texts.title)));
        auto* subtitle = new ThemedLabel(&TextTheme::bodySmall, this);
        subtitle->color(&StudioColors::textMuted);
        subtitle->setWordWrap(true);
        subtitle->setText(usable ? l10n::tr(QString::fromLatin1(texts.subtitle))
                                 : l10n::tr(QStringLiteral("This look can’t be used there.")));
        for (QWidget* label : {static_cast<QWidget*>(title), static_cast<QWidget*>(subtitle)}) {
            // Presses on the texts have to reach the button beneath them, so that the whole framed
            // area is clickable.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
        }
        // The button has no text of its own, as the labels draw it; without these two calls
        // assistive tools would find it unnamed.
        setAccessibleName(title->text());
        setAccessibleDescription(subtitle->text());
        setEnabled(usable);
        if (!usable) {
            // The effect applies to the option together with its child labels, so frame and texts
            // fade alike.
            auto* faded = new QGraphicsOpacityEffect(this);
            faded->setOpacity(kUnusableOpacity);
            setGraphicsEffect(faded);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        const qreal border = isChecked() ? 2 : 1;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(isChecked() ? colors.accent : colors.line, border));
        painter.setBrush(keyboardFocus_ && hasFocus() ? colors.accentSoft : colors.surface);
        // A pen is centred on the outline it draws. Insetting by half its width, 1 for the chosen
        // frame and 0.5 otherwise, keeps the stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2),
                                kOptionRadius, kOptionRadius);
    }
    void focusInEvent(QFocusEvent* event) override {
        // The reason is known only while the event is handled, so it is remembered for painting:
        // focus gained by a mouse click gets no highlight.
        keyboardFocus_ = isKeyboardFocus(event->reason());
        QAbstractButton::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        keyboardFocus_ = false;
        QAbstractButton::focusOutEvent(event);
        update();
    }

private:
    bool keyboardFocus_ = false;
};

}  // namespace

ApplyDialog::ApplyDialog(AppController& app, const KioskTheme& theme, QWidget* window)
    : QDialog(window), app_(app), theme_(theme) {
    setObjectName(QStringLiteral("theme-apply"));
    setModal(true);
    setFixedWidth(kWidth);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(this, StudioTheme::of(window));
    setAutoFillBackground(true);
    const QString title = l10n::tr(QStringLiteral("Use {name}"), {{QStringLiteral("name"), theme.name()}});
    setWindowTitle(title);
    const ThemeUse use = ThemeUse::of(theme, app_.kiosk().themeId(), app_.account().account());
    // Has to be set before the _show() at the end, which checks the option matching it.
    target_ = use.firstTarget();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    auto* heading = new ThemedLabel(&TextTheme::titleLarge, this);
    heading->setText(title);
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(4);
    auto* question = new ThemedLabel(&TextTheme::bodyMedium, this);
    question->setText(l10n::tr(QStringLiteral("Where should it show?")));
    column->addWidget(question);
    column->addSpacing(16);
    for (std::size_t index = 0; index < kTargets.size(); ++index) {
        const Target target = kTargets[index];
        auto* option = new TargetOption(target, use.usableFor(target), this);
        // A checkable button toggles itself when clicked, so clicking the chosen option would
        // uncheck it. Going through _choose() makes _show() set every option's check again, which
        // keeps exactly the target's option checked.
        connect(option, &QAbstractButton::clicked, this, [this, target] { _choose(target); });
        // Options are stored under the index of their target in kTargets; _show() relies on the
        // two arrays running in step.
        options_[index] = option;
        if (index > 0) column->addSpacing(8);
        column->addWidget(option);
    }
    column->addSpacing(16);
    auto* note = new ThemedLabel(&TextTheme::bodySmall, this);
    note->color(&StudioColors::textMuted);
    note->setWordWrap(true);
    note->setText(l10n::tr(
        QStringLiteral("Other booths switch within a minute, back on their PIN screen, never in a session.")));
    column->addWidget(note);
    errorText_ = new ThemedLabel(&TextTheme::bodySmall, this);
    errorText_->setObjectName(QStringLiteral("theme-apply-error"));
    errorText_->color(&StudioColors::danger);
    errorText_->setWordWrap(true);
    column->addSpacing(8);
    column->addWidget(errorText_);
    column->addSpacing(16);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(l10n::tr(QStringLiteral("Cancel")), this);
    cancel->setObjectName(QStringLiteral("theme-apply-cancel"));
    StudioTheme::setVariant(cancel, "text");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    save_ = new QPushButton(l10n::tr(QStringLiteral("Use it")), this);
    save_->setObjectName(QStringLiteral("theme-apply-save"));
    StudioTheme::setVariant(save_, "filled");
    save_->setDefault(true);
    connect(save_, &QPushButton::clicked, this, [this] { _save(); });
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // Comes last because it touches the options, the error line, the save button and the finished
    // layout.
    _show();
}

void ApplyDialog::_choose(Target target) {
    target_ = target;
    _show();
}

// Runs as a coroutine whose task the click handler discards; it carries on by itself and reports
// through the dialog's state. Closing the dialog does not stop it.
QCoro::Task<> ApplyDialog::_save() {
    // The dialog may be closed at any wait; what the save needs after one is held here.
    QPointer<ApplyDialog> self(this);
    AppController& app = app_;
    const QString skin = theme_.id;
    // The options stay clickable during a save, so the target is copied: a later click changes
    // what is displayed, not what this save applies.
    const Target target = target_;
    // Disables the save button through _show(), so a second save cannot be started by it while
    // this one waits.
    saving_ = true;
    error_.reset();
    _show();
    std::optional<QString> failed;
    try {
        auto used = app.online().useTheme(skin, target);
        co_await used;
        // Runs only once the service call has returned without throwing, so a refusal leaves the
        // local kiosk's look untouched. It uses the held controller, not a member, since the
        // dialog may already be gone. Customer pages alone do not concern the kiosk.
        if (target != Target::guest) app.kiosk().update({.themeId = skin});
        // The account's own trouble stays with the account; the skin is in use all the same.
        auto refreshed = app.account().refresh();
        co_await refreshed;
    } catch (const OnlineOrderException& refused) {
        // A refusal brings its own message, shown as it stands; other exceptions are logged and
        // wrapped in a general sentence.
        failed = refused.message();
    } catch (const std::exception& failure) {
        qWarning().noquote() << QStringLiteral("[theme] using %1 failed: %2").arg(skin, QString::fromUtf8(failure.what()));
        failed = l10n::tr(QStringLiteral("Could not use this look: {error}"),
                          {{QStringLiteral("error"), QString::fromUtf8(failure.what())}});
    }
    // From here on members are used, so a destroyed dialog ends the coroutine; a failure then has
    // no place to be shown.
    if (!self) co_return;
    saving_ = false;
    if (!failed) {
        accept();
        co_return;
    }
    error_ = failed;
    _show();
}

void ApplyDialog::_show() {
    // setChecked() does not emit clicked, so this cannot lead back into _choose().
    for (std::size_t index = 0; index < kTargets.size(); ++index) options_[index]->setChecked(kTargets[index] == target_);
    errorText_->setText(error_.value_or(QString()));
    // A hidden label takes no room in the layout, which is why visibility must be settled before
    // the height is measured below.
    errorText_->setVisible(error_.has_value());
    save_->setEnabled(!saving_);
    // As tall as its texts wrap at its width: the error line comes and goes.
    setFixedHeight(layout()->totalHeightForWidth(kWidth));
}

// The parent must be alive at the call, since its window becomes the dialog's parent. False means
// only that the dialog was not accepted: a save already under way continues after Cancel.
QCoro::Task<bool> showApplyDialog(QWidget* parent, AppController& app, const KioskTheme& theme) {
    auto asked = openPopup(parent, QStringLiteral("theme apply"), new ApplyDialog(app, theme, parent->window()));
    const int result = co_await asked;
    co_return result == QDialog::Accepted;
}
