/*
 * Runs the staff's start screen: it gathers the state of account, settings and camera, shows it as
 * a summary and a list of steps, and opens the selfbooth by hand or after a countdown. Service
 * signals lead to rebuild(), which computes the display afresh and queues autoOpenCheck(). That
 * check may start the countdown, whose tick() ends in openSelfbooth(). Step buttons go through
 * act(), and asynchronous work is started with runToEnd(). Coroutines here can outlive the page,
 * so they test a QPointer before touching members after a wait.
 */
#include "app/ui/start/selfbooth_start_page.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/kiosk_calls.h"
#include "app/ui/navigator.h"
#include "app/ui/start/start_step_row.h"
#include "app/ui/start/start_summary.h"
#include "app/ui/start/start_top_bar.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/studio/settings_dialog.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"
#include "app/ui/update/update_banner.h"

namespace {

const QString kEditorRoute = QStringLiteral("editor");
constexpr int kStepColumnWidth = 520;
constexpr int kColumnMargin = 24;

// Shared by the whole process rather than kept in the page, so a page created later in the same
// run does not count down again.
bool autoOpenHandledFlag = false;

// A plain area in one colour role of the theme.
class Fill : public QWidget {
public:
    // Keeps a pointer to the colour member, not a colour. The value is looked up at each paint and
    // so follows the theme.
    explicit Fill(QColor StudioColors::*role) : role_(role) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), StudioTheme::colors(this).*role_); }

private:
    QColor StudioColors::*role_;
};

// Runs `task` to its end; a failure is written to the log, the screens show the state the
// services hold.
void runToEnd(QCoro::Task<> task, const char* what) {
    // The lambda captures nothing and takes its values as parameters, because parameters are moved
    // or copied into the coroutine frame while captures would die with the temporary lambda. The
    // returned task is dropped; QCoro lets the coroutine run on. `what` is a bare pointer and must
    // outlive the task, as string literals do.
    [](QCoro::Task<> task, const char* what) -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            qWarning("[start] %s: %s", what, error.what());
        }
    }(std::move(task), what);
}
constexpr qreal kSettingsIconSize = 22;
constexpr int kSettingsSide = 36;

}  // namespace

bool SelfboothStartPage::autoOpenHandled() { return autoOpenHandledFlag; }

void SelfboothStartPage::resetAutoOpenHandled() { autoOpenHandledFlag = false; }

SelfboothStartPage::SelfboothStartPage(AppController& controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      countdown_(controller.makeTimer()),
      refreshTimer_(controller.makeTimer()),
      cardTimer_(controller.makeTimer()) {
    setAutoFillBackground(true);
    openEditor_ = new QPushButton;
    openEditor_->setObjectName(QStringLiteral("start-open-editor"));
    openEditor_->setCursor(Qt::PointingHandCursor);
    connect(openEditor_, &QPushButton::clicked, this, &SelfboothStartPage::openEditor);
    settings_ = new IconButton(Icon::settings, kSettingsIconSize);
    settings_->setObjectName(QStringLiteral("start-settings"));
    settings_->setFixedSize(kSettingsSide, kSettingsSide);
    settings_->setCursor(Qt::PointingHandCursor);
    connect(settings_, &QAbstractButton::clicked, this, [this] { showSettingsDialog(this, controller_); });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new StartTopBar({openEditor_, settings_}));
    page->addWidget(new UpdateBanner(controller_.updates()));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* summaryScroll = new QScrollArea;
    summaryScroll->setFrameShape(QFrame::NoFrame);
    summaryScroll->setWidgetResizable(true);
    summary_ = new StartSummary;
    summaryScroll->setWidget(summary_);
    body->addWidget(summaryScroll, 1);
    auto* divider = new Fill(&StudioColors::line);
    divider->setFixedWidth(1);
    body->addWidget(divider);
    body->addWidget(makeStepColumn());
    page->addLayout(body, 1);

    connect(summary_, &StartSummary::openPressed, this, [this] { runToEnd(openSelfbooth(false), "open selfbooth"); });
    connect(summary_, &StartSummary::cancelPressed, this, &SelfboothStartPage::cancelCountdown);
    connect(summary_, &StartSummary::lookPressed, this, [this] { act(StepAction::chooseTheme); });

    KioskAccount& account = controller_.account();
    // These three signals share one slot that recomputes everything, so no signal has to say what
    // changed.
    connect(&account, &KioskAccount::changed, this, &SelfboothStartPage::rebuild);
    connect(&controller_.kiosk(), &KioskSettings::changed, this, &SelfboothStartPage::rebuild);
    connect(&controller_.camera(), &CameraService::changed, this, &SelfboothStartPage::rebuild);

    // Only the first call of a run checks.
    controller_.updates().check();
    refreshTimer_.start(kRefreshPeriod, [this] { runToEnd(controller_.account().refresh(), "account refresh"); });
    cardTimer_.start(kCardSearchPeriod, [this] { runToEnd(lookForCard(), "capture card search"); });

    // Needs the finished widget tree: it also selects the tab and calls rebuild(), which gives the
    // summary and the step rows their first state.
    retranslate();
    applyColors();
}

QWidget* SelfboothStartPage::makeStepColumn() {
    auto* column = new Fill(&StudioColors::surface);
    column->setFixedWidth(kStepColumnWidth);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The style panel is the second tab; without it there is nothing to switch to.
    QWidget* stylePanel = KioskCalls::selfboothStylePanel ? KioskCalls::selfboothStylePanel(controller_, nullptr)
                                                          : nullptr;
    // tabs_ stays null without a style panel. setTab(), rebuild() and retranslate() rely on that
    // to know that there is a single page.
    if (stylePanel) {
        auto* segments = new QHBoxLayout;
        segments->setContentsMargins(kColumnMargin, kColumnMargin, kColumnMargin, 0);
        segments->setSpacing(0);
        tabs_ = new QButtonGroup(this);
        tabs_->setExclusive(true);
        const std::pair<const char*, const char*> keys[] = {{"start-tab-setup", "first"}, {"start-tab-style", "last"}};
        for (int tab = 0; tab < 2; ++tab) {
            auto* segment = new QToolButton;
            segment->setObjectName(QString::fromLatin1(keys[tab].first));
            segment->setCheckable(true);
            segment->setFocusPolicy(Qt::StrongFocus);
            segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            segment->setFixedHeight(32);
            segment->setProperty("segment", QString::fromLatin1(keys[tab].second));
            StudioTheme::setVariant(segment, "segment");
            // The button id doubles as the page index in tabPages_: 0 is the setup page, 1 the
            // style panel. The pages must be added in that order.
            tabs_->addButton(segment, tab);
            segments->addWidget(segment);
        }
        // idClicked comes from user clicks and not from setChecked(), so the setChecked() in
        // setTab() does not call back into this slot.
        connect(tabs_, &QButtonGroup::idClicked, this, &SelfboothStartPage::setTab);
        layout->addLayout(segments);
    }

    tabPages_ = new QStackedWidget;
    auto* setup = new QWidget;
    auto* setupColumn = new QVBoxLayout(setup);
    setupColumn->setContentsMargins(0, kColumnMargin, 0, 0);
    setupColumn->setSpacing(12);
    stepsTitle_ = new ThemedLabel(&TextTheme::titleMedium);
    stepsTitle_->setContentsMargins(kColumnMargin, 0, kColumnMargin, 0);
    setupColumn->addWidget(stepsTitle_);
    auto* stepsScroll = new QScrollArea;
    stepsScroll->setFrameShape(QFrame::NoFrame);
    stepsScroll->setWidgetResizable(true);
    stepsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* steps = new QWidget;
    auto* stepList = new QVBoxLayout(steps);
    stepList->setContentsMargins(kColumnMargin, 0, kColumnMargin, 0);
    stepList->setSpacing(0);
    // Empty facts are enough here, since just the keys are used. The rows are made once and later
    // filled by index, so startSteps() has to give at least six steps, in the same order, whatever
    // the facts are.
    const std::vector<StartStep> initial = startSteps({}, {}, {}, {});
    for (std::size_t i = 0; i < stepRows_.size(); ++i) {
        stepRows_[i] = new StartStepRow(initial[i].key);
        // Captures the index, not an action: the press then runs what the latest rebuild() stored
        // for this row.
        connect(stepRows_[i], &StartStepRow::acted, this, [this, i] { act(stepActions_[i]); });
        stepList->addWidget(stepRows_[i]);
    }
    stepList->addStretch(1);
    stepsScroll->setWidget(steps);
    setupColumn->addWidget(stepsScroll, 1);
    tabPages_->addWidget(setup);
    // The stack takes over the panel, which was created without a parent.
    if (stylePanel) tabPages_->addWidget(stylePanel);
    layout->addWidget(tabPages_, 1);

    auto* border = new Fill(&StudioColors::line);
    border->setFixedHeight(1);
    layout->addWidget(border);
    // The text is the row's subtitle, which follows the language; the title stays empty.
    autoOpen_ = new SwitchRow(QStringLiteral("start-auto-open"), QString());
    autoOpen_->setContentsMargins(kColumnMargin, 4, kColumnMargin, 4);
    connect(autoOpen_, &SwitchRow::switched, this, [this](bool on) { controller_.kiosk().update({.autoOpen = on}); });
    layout->addWidget(autoOpen_);
    return column;
}

// Derives the whole display from the current state, so it can be called at any time after
// construction and repeated without harm. The found capture card and the running check are known
// to this page alone and are added to the facts taken from the controller.
void SelfboothStartPage::rebuild() {
    StartFacts facts = StartFacts::of(controller_);
    facts.hdmiCard = hdmiCard_;
    facts.checking = checking_;
    const StartConditions conditions = startConditions(facts);
    const KioskSettings& kiosk = controller_.kiosk();
    const KioskTheme& look = KioskTheme::current(kiosk.themeId(), facts.account);
    // The summary gets a number of seconds just while the countdown runs. secondsLeft_ keeps its
    // last value after a stop, so it must not be passed on by itself.
    summary_->setState(facts, conditions, look,
                       countdown_.running() ? std::optional(secondsLeft_) : std::nullopt);

    const std::vector<StartStep> steps = startSteps(facts, conditions, look.name(), styleLine(kiosk, controller_.presets()));
    for (std::size_t i = 0; i < stepRows_.size(); ++i) {
        const StartStep& step = steps[i];
        // Several actions go through KioskCalls hooks that may be unset. Such a step is still
        // listed, but its action is not offered, since act() would do nothing. Editing the style
        // needs the second tab instead of a hook.
        bool offered = true;
        switch (step.action) {
        case StepAction::signIn: offered = static_cast<bool>(KioskCalls::showAccountDialog); break;
        case StepAction::changePin: offered = static_cast<bool>(KioskCalls::showKioskSettingsDialog); break;
        case StepAction::chooseTheme: offered = static_cast<bool>(KioskCalls::showKioskThemePicker); break;
        case StepAction::editStyle: offered = tabs_ != nullptr; break;
        case StepAction::connectDrive:
        case StepAction::retryHdmi:
        case StepAction::none: break;
        }
        stepRows_[i]->setStep(step, offered);
        // Stored together with the row's display, so that a press matches what the row shows.
        stepActions_[i] = step.action;
    }
    autoOpen_->setOn(kiosk.autoOpen());
    autoOpen_->setSubtitle(l10n::tr("Next time, open the selfbooth straight away when everything is ready"));

    // Several rebuilds before control returns to the event loop share one queued check.
    if (!checkQueued_) {
        checkQueued_ = true;
        // After the frame: an opening never starts inside a service's notification.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the check because autoOpenCheck() may call rebuild(), which queues
            // another one. That second check ends at once, as the handled flag is set by then.
            checkQueued_ = false;
            autoOpenCheck();
        });
    }
}

// Starts the countdown if staff allowed it, everything is ready and this run has not used its
// automatic opening yet. The flag is set at the start of the countdown, not at its end, so a
// countdown that is broken off is not started again.
void SelfboothStartPage::autoOpenCheck() {
    if (autoOpenHandledFlag || !controller_.kiosk().autoOpen()) return;
    if (!startConditions(StartFacts::of(controller_)).ready() || countdown_.running()) return;
    autoOpenHandledFlag = true;
    // Set before rebuild(), which shows this value as soon as the timer counts as running.
    secondsLeft_ = kCountdownSeconds;
    countdown_.start(std::chrono::seconds(1), [this] { tick(); });
    rebuild();
}

// Runs once a second and checks readiness again each time, so losing a condition during the
// countdown cancels it for the rest of the run. From 10, nine ticks show 9 down to 1, and the
// tenth reaches 0 and opens the selfbooth.
void SelfboothStartPage::tick() {
    if (!startConditions(StartFacts::of(controller_)).ready()) {
        cancelCountdown();
        return;
    }
    --secondsLeft_;
    if (secondsLeft_ > 0) {
        rebuild();
        return;
    }
    runToEnd(openSelfbooth(true), "open selfbooth directly");
}

// Also called with no countdown running, by openSelfbooth() and openEditor(). Setting the flag
// there means that opening either screen by hand uses up the automatic opening, so it cannot
// interrupt the staff later.
void SelfboothStartPage::cancelCountdown() {
    countdown_.stop();
    autoOpenHandledFlag = true;
    rebuild();
}

QCoro::Task<> SelfboothStartPage::openSelfbooth(bool directly) {
    // Must come first: it stops the timer, which would otherwise go on ticking below zero while
    // the selfbooth is shown.
    cancelCountdown();
    const KioskCalls::Opening& opening = directly ? KioskCalls::openSelfboothDirectly : KioskCalls::openSelfbooth;
    if (!opening) co_return;
    // The page may be destroyed while the selfbooth is open. The guard and the controller
    // reference are therefore taken before the wait and live in the coroutine frame; afterwards no
    // member is read.
    QPointer<SelfboothStartPage> self(this);
    AppController& controller = controller_;
    auto shown = opening(this, controller);
    co_await shown;
    // The account may have changed in the meantime, so a page that is still there asks for its
    // state again.
    if (self) co_await controller.account().refresh();
}

void SelfboothStartPage::openEditor() {
    cancelCountdown();
    // Without a navigator around the page nothing opens, though the countdown is already
    // cancelled.
    if (Navigator* navigator = Navigator::of(this)) navigator->push(kEditorRoute, new HomePage(controller_));
}

void SelfboothStartPage::act(StepAction action) {
    // An unset hook makes the action do nothing. These are the same hooks that rebuild() tests
    // before it offers a step.
    const auto open = [this](const KioskCalls::Opening& opening, const char* what) {
        if (opening) runToEnd(opening(this, controller_), what);
    };
    switch (action) {
    case StepAction::signIn: open(KioskCalls::showAccountDialog, "account dialog"); break;
    case StepAction::connectDrive: controller_.account().openDriveSetup(); break;
    case StepAction::retryHdmi: runToEnd(retryHdmi(), "capture card retry"); break;
    case StepAction::changePin: open(KioskCalls::showKioskSettingsDialog, "kiosk settings"); break;
    case StepAction::chooseTheme: open(KioskCalls::showKioskThemePicker, "selfbooth look"); break;
    case StepAction::editStyle: setTab(1); break;
    case StepAction::none: break;
    }
}

// Searches for a capture card while the camera has no live view of its own and the HDMI input is
// not turned off; otherwise it forgets a card found earlier. The listing is asynchronous, so the
// choice is copied first and the page is checked again after the wait.
QCoro::Task<> SelfboothStartPage::lookForCard() {
    QPointer<SelfboothStartPage> self(this);
    CameraService& camera = controller_.camera();
    if (camera.supportsLiveView() == false && camera.hdmiInput() != QLatin1String("off")) {
        const QString choice = camera.hdmiInput();
        auto listing = camera.videoInputs();
        const std::vector<VideoInput> cards = co_await listing;
        if (!self) co_return;
        const std::optional<VideoInput> picked = pickHdmiInput(cards, choice);
        const auto idOf = [](const std::optional<VideoInput>& card) {
            return card ? std::optional(card->id) : std::nullopt;
        };
        // Compares by id, where no card equals no card. The periodic search thus rebuilds the page
        // when a card appears, disappears or is replaced, and not on every round.
        if (idOf(picked) == idOf(hdmiCard_)) co_return;
        hdmiCard_ = picked;
        rebuild();
    } else if (hdmiCard_) {
        hdmiCard_.reset();
        rebuild();
    }
}

// Tries the capture card by starting live view and stopping it again. It does nothing while a
// trial runs or live view is already on, because its stop would end a live view that it did not
// start.
QCoro::Task<> SelfboothStartPage::retryHdmi() {
    CameraService& camera = controller_.camera();
    if (checking_ || camera.liveViewOn()) co_return;
    QPointer<SelfboothStartPage> self(this);
    // Set before the first wait, so a second press finds it and returns.
    checking_ = true;
    rebuild();
    std::exception_ptr failure;
    try {
        auto starting = camera.startLiveView();
        co_await starting;
        auto stopping = camera.stopLiveView();
        co_await stopping;
    } catch (...) {
        // Held back rather than left to propagate, so that checking_ is reset first. Otherwise a
        // failed trial would leave the step checking and block further retries.
        failure = std::current_exception();
    }
    if (self) {
        checking_ = false;
        rebuild();
    }
    // Passed on to runToEnd(), which logs it. This works even if the page is gone, as the
    // exception is kept in the coroutine frame.
    if (failure) std::rethrow_exception(failure);
}

// Serves clicks, the style step and retranslate(). It updates button and page together, and tab_
// remembers the choice.
void SelfboothStartPage::setTab(int tab) {
    if (!tabs_) return;
    tab_ = tab;
    tabs_->button(tab)->setChecked(true);
    tabPages_->setCurrentIndex(tab);
}

void SelfboothStartPage::retranslate() {
    openEditor_->setText(l10n::tr("Open photo editor"));
    settings_->setToolTip(l10n::tr(QStringLiteral("Settings")));
    settings_->setAccessibleName(settings_->toolTip());
    stepsTitle_->setText(l10n::tr("Set up the selfbooth"));
    if (tabs_) {
        tabs_->button(0)->setText(l10n::tr("Setup"));
        // Plain text: its "&" marks no shortcut.
        tabs_->button(1)->setText(l10n::tr("Style & shooting").replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    // On the first call this checks the setup button, as none is checked at creation; later it
    // keeps the current tab. The rebuild then renews the texts that are set there, such as the
    // subtitle of the automatic opening.
    setTab(tab_);
    rebuild();
}

// The icon is made with a fixed colour, so a theme change needs a new one.
void SelfboothStartPage::applyColors() {
    const qreal iconSize = StudioTheme::of(this).metrics.iconSize;
    openEditor_->setIcon(glyphIcon(Icon::tune, iconSize, StudioTheme::colors(this).text));
    openEditor_->setIconSize(QSize(qRound(iconSize), qRound(iconSize)));
}

void SelfboothStartPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the page returns from being hidden; just the first one
    // triggers this refresh.
    if (shownOnce_) return;
    shownOnce_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, [this] { runToEnd(controller_.account().refresh(), "account refresh"); });
}

bool SelfboothStartPage::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LanguageChange: retranslate(); break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange: applyColors(); break;
    default: break;
    }
    return QWidget::event(event);
}
