#include "app/kiosk/kiosk_page.h"

#include <QDebug>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLabel>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

#include "app/kiosk/kiosk_canvas.h"
#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_studio.h"
#include "app/kiosk/kiosk_theme.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/christmas_screens.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/order_screen.h"
#include "app/kiosk/screens/qr_screen.h"
#include "app/kiosk/screens/style_screen.h"
#include "app/kiosk/screens/velmoor_screens.h"
#include "app/kiosk/screens/welcome_screen.h"
#include "app/kiosk/staff_pin_lock.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/booth/kiosk_settings.h"
#include "app/services/kiosk_window/kiosk_keys.h"
#include "app/services/settings/language.h"
#include "app/ui/navigator.h"
#include "app/ui/popup_route.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kStaffPinMargin = 24;
constexpr int kStaffPinKeyHeight = 64;
constexpr qreal kCloseIconSize = 22;
constexpr int kCloseSide = 36;
// The countdown of a locked pad moves once a second.
constexpr std::chrono::milliseconds kWaitRefresh{1'000};

const QString kRoute = QStringLiteral("kiosk");
constexpr std::chrono::milliseconds kAccountRefresh{60'000};
constexpr int kFadeMs = 250;
constexpr int kWarningTop = 84;
constexpr int kIdleCardWidth = 560;
constexpr int kIdleButtonHeight = 80;
constexpr int kMenuWidth = 460;
constexpr int kMenuEntryHeight = 64;
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kNearBlack(0x1A, 0x1A, 0x1A);

// The page's ground: the skin's background colour and, when it has one, its backdrop.
class Backdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), StudioTheme::colors(this).background);
        if (const auto gradient = skinOf(this).backdropDecoration(rect())) painter.fillRect(rect(), *gradient);
    }
};

// "Only {time} left" in an amber pill near the top; presses pass through to the screen.
// The amber pill of the time warning on its soft shadow, painted: a graphics effect under the
// canvas's scaled proxy drops part of what it covers whenever the stage is not at its own size.
class WarningPill : public QWidget {
public:
    // Room kept around the pill for its shadow.
    static constexpr int shadowRoom = 12;

    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF pill = QRectF(rect()).adjusted(shadowRoom, shadowRoom, -shadowRoom, -shadowRoom);
        // Rings of falling strength, 4 px down, for a blur of about 16 px.
        constexpr int rings = 8;
        for (int ring = rings; ring > 0; --ring) {
            const qreal spread = ring * 1.5;
            painter.setBrush(QColor(0, 0, 0, 60 / rings));
            painter.drawRoundedRect(pill.translated(0, 4).adjusted(-spread, -spread, spread, spread), 4 + spread,
                                    4 + spread);
        }
        painter.setBrush(kAmber);
        painter.drawRoundedRect(pill, 4, 4);
    }
};

class TimeWarning : public QWidget {
public:
    TimeWarning(const KioskController& kiosk, QWidget* parent) : QWidget(parent), kiosk_(kiosk) {
        setObjectName(QStringLiteral("kiosk-time-warning"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        constexpr int room = WarningPill::shadowRoom;
        column->setContentsMargins(0, kWarningTop - room, 0, 0);
        auto* pill = new WarningPill(this);
        pill->setObjectName(QStringLiteral("kiosk-time-warning-pill"));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(20 + room, 12 + room, 24 + room, 12 + room);
        row->setSpacing(10);
        auto* icon = new QLabel(iconText(Icon::timer), pill);
        icon->setFont(iconFont(28));
        text_ = new QLabel(pill);
        QFont font = text_->font();
        font.setPixelSize(24);
        font.setBold(true);
        text_->setFont(font);
        for (QLabel* label : {icon, text_}) {
            label->setStyleSheet(QStringLiteral("color: %1;").arg(kNearBlack.name()));
            row->addWidget(label);
        }
        column->addWidget(pill, 0, Qt::AlignHCenter);
        column->addStretch(1);
        refresh();
    }

    void refresh() { text_->setText(l10n::tr(QStringLiteral("Only {time} left"), {{"time", kioskClock(kiosk_.timeLeft())}})); }

private:
    const KioskController& kiosk_;
    QLabel* text_ = nullptr;
};

// The page dimmed, and a card asking whether the guest is still there; any press on it is
// activity, which ends it.
class IdlePrompt : public QWidget {
public:
    IdlePrompt(KioskController& kiosk, QWidget* parent) : QWidget(parent), kiosk_(kiosk) {
        setObjectName(QStringLiteral("kiosk-idle"));
        auto* outer = new QVBoxLayout(this);
        auto* card = new QFrame(this);
        card->setObjectName(QStringLiteral("kiosk-idle-card"));
        card->setFixedWidth(kIdleCardWidth);
        card->setAutoFillBackground(true);
        QPalette palette = card->palette();
        palette.setColor(QPalette::Window, StudioTheme::colors(this).surface);
        card->setPalette(palette);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(40, 36, 40, 36);
        column->setSpacing(16);
        title_ = new QLabel(card);
        left_ = new QLabel(card);
        for (QLabel* label : {title_, left_}) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            column->addWidget(label);
        }
        applyTextStyle(title_, KioskType::title(this), KioskType::title(this).color);
        applyTextStyle(left_, KioskType::body(this), KioskType::body(this).color);
        button_ = new QPushButton(card);
        button_->setObjectName(QStringLiteral("kiosk-idle-stay"));
        button_->setMinimumHeight(kIdleButtonHeight);
        button_->setFocusPolicy(Qt::TabFocus);
        const StudioColors& colors = StudioTheme::colors(this);
        button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px;"
                                              " font-size: 24px; font-weight: bold; padding: 0 48px; min-height: %4px; }"
                                              "QPushButton:focus { border: 3px solid %3; }")
                                   .arg(colors.accent.name(), colors.onAccent.name(), colors.text.name())
                                   .arg(kIdleButtonHeight));
        connect(button_, &QPushButton::clicked, this, [this] { kiosk_.touch(); });
        column->addSpacing(8);
        column->addWidget(button_);
        outer->addWidget(card, 0, Qt::AlignCenter);
        refresh();
    }

    void refresh() {
        title_->setText(l10n::tr(QStringLiteral("Are you still there?")));
        // Rounded up, so it counts 10, 9, … 1 and never shows 0 before the reset.
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(kiosk_.idlePromptLeft()).count();
        left_->setText(l10n::tr(QStringLiteral("Starting over in {n} s"), {{"n", qlonglong(seconds)}}));
        button_->setText(l10n::tr(QStringLiteral("I’m still here")));
        button_->setAccessibleName(button_->text());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 115)); }
    void mousePressEvent(QMouseEvent* event) override {
        kiosk_.touch();
        event->accept();
    }

private:
    KioskController& kiosk_;
    QLabel* title_ = nullptr;
    QLabel* left_ = nullptr;
    QPushButton* button_ = nullptr;
};

struct StaffEntry {
    StaffAction action;
    const char* name;
    Icon icon;
    const char* title;
    const char* explanation;
};

constexpr std::array<StaffEntry, 3> kStaffEntries = {{
    {StaffAction::skip, "skip", Icon::redo, "Skip to the next step", "Moves the customer on, e.g. when the camera is stuck"},
    {StaffAction::end, "end", Icon::flag, "End this session", "Ends the shoot now; the customer gets the QR of their order"},
    {StaffAction::exit, "exit", Icon::close, "Exit the kiosk",
     "Back to the studio. An unfinished order can be resumed with its PIN."},
}};

// A button as tall as the texts laid out in it, wrapped to its width.
class EntryButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, kMenuEntryHeight}); }
    QSize minimumSizeHint() const override { return layout()->minimumSize().expandedTo({0, kMenuEntryHeight}); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::max(kMenuEntryHeight, layout()->totalHeightForWidth(width)); }
};

// The staff's choices once the PIN is right, in the studio's light theme; its result is the
// chosen action's index plus one, 0 for none.
class StaffMenu : public QDialog {
public:
    StaffMenu(const KioskController& kiosk, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("kiosk-staff-menu"));
        setModal(true);
        StudioTheme::install(this, buildTheme(Brightness::light, false));
        setAutoFillBackground(true);
        setFixedWidth(kMenuWidth);
        setWindowTitle(l10n::tr(QStringLiteral("Staff menu")));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(4);
        auto* title = new ThemedLabel(&TextTheme::titleLarge, this);
        title->setText(windowTitle());
        column->addWidget(title);
        if (const auto& order = kiosk.order()) {
            auto* who = new ThemedLabel(&TextTheme::bodySmall, this);
            who->setObjectName(QStringLiteral("kiosk-staff-order"));
            who->color(&StudioColors::textMuted);
            who->setTextFormat(Qt::PlainText);
            who->setText(order->code + QStringLiteral(" · ") + order->customerName);
            column->addWidget(who);
        }
        column->addSpacing(12);
        const bool enabled[] = {kiosk.step() != KioskStep::welcome, kiosk.order().has_value(), true};
        for (std::size_t index = 0; index < kStaffEntries.size(); ++index)
            column->addWidget(entry(kStaffEntries[index], enabled[index], int(index) + 1));
        column->addSpacing(8);
        auto* cancel = new QPushButton(l10n::tr(QStringLiteral("Cancel")), this);
        cancel->setObjectName(QStringLiteral("kiosk-staff-cancel"));
        StudioTheme::setVariant(cancel, "text");
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        column->addWidget(cancel, 0, Qt::AlignRight);
    }

    static std::optional<StaffAction> actionOf(int result) {
        if (result < 1 || result > int(kStaffEntries.size())) return std::nullopt;
        return kStaffEntries[std::size_t(result - 1)].action;
    }

private:
    QWidget* entry(const StaffEntry& entry, bool enabled, int result) {
        auto* button = new EntryButton(this);
        button->setObjectName(QStringLiteral("kiosk-staff-") + QLatin1String(entry.name));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        button->setSizePolicy(policy);
        button->setEnabled(enabled);
        button->setFocusPolicy(Qt::TabFocus);
        button->setCursor(Qt::PointingHandCursor);
        const StudioColors& colors = StudioTheme::colors(this);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: transparent; border: none; border-radius: 8px; }"
                                             "QPushButton:hover { background: %1; }"
                                             "QPushButton:focus { border: 2px solid %2; }")
                                  .arg(colors.panel.name(), colors.accent.name()));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(16);
        auto* icon = new QLabel(iconText(entry.icon), button);
        icon->setFont(iconFont(24));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new ThemedLabel(&TextTheme::titleSmall, button);
        title->setText(l10n::tr(QString::fromLatin1(entry.title)));
        auto* explanation = new ThemedLabel(&TextTheme::bodySmall, button);
        explanation->color(&StudioColors::textMuted);
        explanation->setWordWrap(true);
        explanation->setText(l10n::tr(QString::fromLatin1(entry.explanation)));
        texts->addWidget(title);
        texts->addWidget(explanation);
        row->addLayout(texts, 1);
        for (QWidget* part : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(explanation)}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            if (!enabled) part->setEnabled(false);
        }
        button->setAccessibleName(title->text());
        button->setAccessibleDescription(explanation->text());
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        return button;
    }
};

}  // namespace

StaffPinDialog::StaffPinDialog(QString pin, QWidget* parent, StaffPinLock* lock, const TimerFactory& timer)
    : QDialog(parent),
      pin_(std::move(pin)),
      lock_(lock ? *lock : StaffPinLock::program()),
      wait_(timer ? timer() : std::make_unique<TimerScheduler>()) {
    setObjectName(QStringLiteral("staff-pin-dialog"));
    setModal(true);
    StudioTheme::install(this, buildTheme(Brightness::light, false));
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kStaffPinMargin, kStaffPinMargin, kStaffPinMargin, kStaffPinMargin);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    title_ = new ThemedLabel(&TextTheme::titleLarge, this);
    header->addWidget(title_, 1);
    close_ = new IconButton(Icon::close, kCloseIconSize, this);
    close_->setObjectName(QStringLiteral("staff-pin-close"));
    close_->setFixedSize(kCloseSide, kCloseSide);
    close_->setFocusPolicy(Qt::TabFocus);
    connect(close_, &QAbstractButton::clicked, this, [this] { done(closedResult); });
    header->addWidget(close_);
    column->addLayout(header);
    column->addSpacing(20);

    dots_ = new PinDots(int(pin_.size()), this);
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    note_ = new ThemedLabel(&TextTheme::bodyMedium, this);
    note_->setObjectName(QStringLiteral("staff-pin-note"));
    note_->color(&StudioColors::warning);
    note_->setAlignment(Qt::AlignCenter);
    note_->setWordWrap(true);
    column->addWidget(note_);
    column->addSpacing(12);

    pad_ = new PinPad({.digit = [this](const QString& digit) { _digit(digit); },
                       .clear = [this] { _clear(); },
                       .back = [this] { _back(); }},
                      kStaffPinKeyHeight, this);
    column->addWidget(pad_, 0, Qt::AlignHCenter);
    // The note's line keeps its height, so nothing moves when it fills or empties.
    note_->setFixedWidth(pad_->sizeHint().width());
    note_->setMinimumHeight(2 * note_->fontMetrics().lineSpacing());

    _retranslate();
    _show();
}

StaffPinDialog::~StaffPinDialog() = default;

std::optional<bool> StaffPinDialog::outcome() const { return outcomeOf(result()); }

std::optional<bool> StaffPinDialog::outcomeOf(int result) {
    if (result == QDialog::Accepted) return true;
    if (result == closedResult) return false;
    return std::nullopt;
}

void StaffPinDialog::_digit(const QString& digit) {
    if (lock_.waitLeft() > std::chrono::milliseconds{} || typed_.size() >= pin_.size()) return;
    typed_ += digit;
    wrong_ = false;
    if (typed_.size() == pin_.size()) {
        if (typed_ == pin_) {
            lock_.pass();
            accept();
            return;
        }
        typed_.clear();
        wrong_ = true;
        lock_.miss();
    }
    _show();
}

void StaffPinDialog::_clear() {
    typed_.clear();
    _show();
}

void StaffPinDialog::_back() {
    typed_.chop(1);
    _show();
}

void StaffPinDialog::_show() {
    dots_->setFilled(int(typed_.size()));
    const std::chrono::milliseconds left = lock_.waitLeft();
    const bool locked = left > std::chrono::milliseconds{};
    pad_->setEnabled(!locked);
    if (locked) {
        // Shown as the whole seconds still to wait, rounded up, so it never reads 00:00.
        const auto shown = std::chrono::ceil<std::chrono::seconds>(left);
        note_->setText(l10n::tr(QStringLiteral("Too many tries. Wait {time}."), {{"time", kioskClock(shown)}}));
        if (!wait_.running()) wait_.start(kWaitRefresh, [this] { _show(); });
        return;
    }
    wait_.stop();
    note_->setText(wrong_ ? l10n::tr(QStringLiteral("Wrong PIN")) : QString());
}

void StaffPinDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        _retranslate();
        _show();
    }
    QDialog::changeEvent(event);
}

void StaffPinDialog::_retranslate() {
    title_->setText(l10n::tr(QStringLiteral("Staff PIN")));
    close_->setToolTip(l10n::tr(QStringLiteral("Close")));
    close_->setAccessibleName(close_->toolTip());
    setWindowTitle(title_->text());
}

KioskPage::KioskPage(AppController& app, KioskSeams seams, QWidget* parent)
    : QWidget(parent),
      app_(app),
      seams_(seams),
      kiosk_(new KioskController(app, seams)),
      small_(ThumbnailCache::Options{}),
      large_(ThumbnailCache::Options{.size = 1600, .concurrency = 1, .capacity = 24}),
      window_(app.messenger()),
      accountRefresh_(seams.makeTimer ? seams.makeTimer() : app.makeTimer()) {
    setObjectName(QStringLiteral("kiosk-page"));
    content_ = new Backdrop;
    content_->setObjectName(QStringLiteral("kiosk-content"));
    canvas_ = new KioskCanvas(content_);
    content_->installEventFilter(this);
    // Every press on the page is activity, on the screen and on its overlays alike.
    canvas_->viewport()->installEventFilter(this);
    const auto staff = [this] { openStaff(); };
    auto* keys = new KioskKeys({{QKeyCombination(Qt::Key_Escape), staff},
                                {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), staff},
                                {QKeyCombination(Qt::ControlModifier, Qt::Key_Enter), staff}},
                               canvas_, [this]() -> const QWidget* {
                                   const Navigator* navigator = Navigator::of(this);
                                   return navigator ? navigator->currentWidget() : this;
                               });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(keys);

    connect(kiosk_, &KioskController::changed, this, &KioskPage::_refresh);
    connect(&Language::instance(), &Language::changed, this, &KioskPage::_refresh);
    connect(&app_.kiosk(), &KioskSettings::changed, this, &KioskPage::_applySkin);
    connect(&app_.account(), &KioskAccount::changed, this, &KioskPage::_applySkin);
    _applySkin();

    auto locking = window_.lock(true);
    (void)locking;
    accountRefresh_.start(kAccountRefresh, [this] {
        if (kiosk_ && kiosk_->step() == KioskStep::welcome) {
            auto refreshing = app_.account().refresh();
            (void)refreshing;
        }
    });
}

KioskPage::~KioskPage() {
    accountRefresh_.stop();
    auto unlocking = window_.lock(false);
    (void)unlocking;
    if (kiosk_) kiosk_->dispose();
    // The content lives in the canvas's scene, which goes with the canvas.
}

KioskController& KioskPage::kiosk() const { return *kiosk_; }

bool KioskPage::testLaunch() { return qEnvironmentVariable("ORVELA_KIOSK_TEST") == QLatin1String("1"); }

void KioskPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Right after the first frame, once.
    QTimer::singleShot(0, this, [this] {
        auto refreshing = app_.account().refresh();
        (void)refreshing;
    });
}

bool KioskPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::Resize) {
        for (QWidget* layer : {screen_, warning_, idle_})
            if (layer) layer->setGeometry(content_->rect());
    }
    if (watched == canvas_->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) && kiosk_)
        kiosk_->touch();
    return QWidget::eventFilter(watched, event);
}

void KioskPage::_applySkin() {
    const KioskTheme& theme = KioskTheme::current(app_.kiosk().themeId(), app_.account().account());
    const QString studio = app_.account().account() ? app_.account().account()->studioName : QString();
    KioskStudio::set(content_, studio);
    // The account notifies on every refresh: only another skin makes the screen anew, so a
    // guest's typed digits and shown error stay; the shown screen follows the account itself.
    if (theme_ != &theme) screenStep_.reset();
    theme_ = &theme;
    _refresh();
}

void KioskPage::_refresh() {
    if (!kiosk_ || !theme_) return;
    const KioskStep step = kiosk_->step();
    if (screenStep_ != step) {
        // The same look again (each notice of the account brings one) leaves the style as it
        // is: handing a style down again under the screen's own sheets frees one still in use.
        const InstalledLook look{theme_, step == KioskStep::shooting};
        if (installed_ != look) {
            StudioTheme::install(content_, look.shooting ? theme_->shooting() : theme_->screens());
            installed_ = look;
        }
        _makeScreen();
    } else if (auto* header = qobject_cast<KioskHeader*>(screen_)) {
        header->refresh();
    } else if (auto* welcome = qobject_cast<ChristmasWelcomeScreen*>(screen_)) {
        welcome->refresh();
    } else if (auto* qr = qobject_cast<ChristmasQrScreen*>(screen_)) {
        qr->refresh();
    }
    const bool christmas = theme_->skin.screenSet == KioskScreens::christmas;
    const bool warn = kiosk_->warning();
    if (warn && !warning_) {
        warning_ = christmas ? static_cast<QWidget*>(new ChristmasTimeWarning(*kiosk_, content_))
                             : new TimeWarning(*kiosk_, content_);
    }
    if (!warn && warning_) {
        delete warning_;
        warning_ = nullptr;
    }
    if (auto* plain = dynamic_cast<TimeWarning*>(warning_)) plain->refresh();
    if (auto* ribbon = qobject_cast<ChristmasTimeWarning*>(warning_)) ribbon->refresh();
    const bool idle = kiosk_->idlePrompt();
    if (idle && !idle_) {
        idle_ = christmas ? static_cast<QWidget*>(new ChristmasIdlePrompt(*kiosk_, content_))
                          : new IdlePrompt(*kiosk_, content_);
    }
    if (!idle && idle_) {
        delete idle_;
        idle_ = nullptr;
    }
    if (auto* plain = dynamic_cast<IdlePrompt*>(idle_)) plain->refresh();
    if (auto* modal = qobject_cast<ChristmasIdlePrompt*>(idle_)) modal->refresh();
    for (QWidget* layer : {warning_, idle_}) {
        if (!layer) continue;
        layer->setGeometry(content_->rect());
        layer->raise();
        layer->show();
    }
    if (idle_) idle_->raise();
}

void KioskPage::_makeScreen() {
    screenStep_ = kiosk_->step();
    if (screen_) {
        // A press on the old screen may have moved the step on: it goes once its signal has
        // returned.
        screen_->hide();
        screen_->deleteLater();
    }
    // One cell per step and screen set; a skin without screens of its own for a step shows
    // the classic ones, and a step without guest screens yet the stage header alone.
    const KioskScreens set = theme_->skin.screenSet;
    const auto staff = [this] { openStaff(); };
    switch (*screenStep_) {
    case KioskStep::welcome:
        if (set == KioskScreens::velmoor)
            screen_ = new VelmoorWelcomeScreen(*kiosk_, staff, content_);
        else if (set == KioskScreens::christmas)
            screen_ = new ChristmasWelcomeScreen(*kiosk_, staff, seams_, content_);
        else
            screen_ = new WelcomeScreen(*kiosk_, app_.account(), staff, content_);
        break;
    case KioskStep::order: screen_ = new OnlineOrderScreen(*kiosk_, seams_.wallClock(), staff, content_); break;
    case KioskStep::style: screen_ = new StyleScreen(*kiosk_, small_, large_, content_); break;
    case KioskStep::shooting: screen_ = new KioskHeader(*kiosk_, content_); break;
    case KioskStep::qr:
        if (set == KioskScreens::velmoor)
            screen_ = new VelmoorQrScreen(*kiosk_, staff, content_);
        else if (set == KioskScreens::christmas)
            screen_ = new ChristmasQrScreen(*kiosk_, staff, seams_, content_);
        else
            screen_ = new OnlineQrScreen(*kiosk_, app_.uploads(), staff, content_);
        break;
    }
    screen_->setProperty("kioskStep", QString::fromLatin1(nameOf(*screenStep_)));
    screen_->setGeometry(content_->rect());
    screen_->lower();
    screen_->show();
}

void KioskPage::openStaff() {
    if (staffOpen_) return;
    staffOpen_ = true;
    // Nobody awaits the staff's flow (a key or a held logo starts it): its failure ends here.
    [](QPointer<KioskPage> page, QCoro::Task<> flow) -> QCoro::Task<> {
        try {
            co_await flow;
        } catch (const std::exception& error) {
            qWarning().noquote() << QStringLiteral("Kiosk staff: ") + QString::fromUtf8(error.what());
            if (page) page->staffOpen_ = false;
        }
    }(this, _staff());
}

QCoro::Task<> KioskPage::_staff() {
    const QPointer<KioskPage> self(this);
    auto pinAsked = openPopup(this, QStringLiteral("kiosk-staff-pin"), new StaffPinDialog(app_.kiosk().staffPin(), window()));
    const int pin = co_await pinAsked;
    if (!self) co_return;
    if (StaffPinDialog::outcomeOf(pin) != true || !kiosk_) {
        staffOpen_ = false;
        co_return;
    }
    auto menuAsked = openPopup(this, QStringLiteral("kiosk-staff-menu"), new StaffMenu(*kiosk_, window()));
    const std::optional<StaffAction> action = StaffMenu::actionOf(co_await menuAsked);
    if (!self) co_return;
    staffOpen_ = false;
    if (!action || !kiosk_) co_return;
    switch (*action) {
    case StaffAction::skip: kiosk_->staffSkip(); break;
    case StaffAction::end: kiosk_->endSession(); break;
    case StaffAction::exit:
        kiosk_->reset();
        _close();
        break;
    }
}

void KioskPage::_close() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->remove(this);
    } else {
        deleteLater();
    }
}

QCoro::Task<> openKiosk(QWidget* context, AppController& app, KioskSeams seams) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return;
    auto* page = new KioskPage(app, seams);
    auto* fade = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(fade);
    auto* fadeIn = new QPropertyAnimation(fade, "opacity", page);
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setDuration(kFadeMs);
    // The effect goes once the page shows in full: it would keep every frame off-screen.
    QObject::connect(fadeIn, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    navigator->pushHeld(kRoute, page);
    fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
    QFuture<void> closed = whenGone(page);
    co_await closed;
}
