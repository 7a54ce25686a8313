#pragma once

#include <QWidget>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/camera/video_input.h"
#include "app/support/repeating_timer.h"
#include "app/ui/start/start_checklist.h"

class AppController;
class QButtonGroup;
class IconButton;
class QPushButton;
class QStackedWidget;
class StartStepRow;
class StartSummary;
class SwitchRow;
class ThemedLabel;

// The root screen of a program set to open into the selfbooth: the staff's checklist before
// customers come. The steps on the right each show their state and what fixes them; the
// summary on the left says what is still needed and opens the selfbooth. When all is ready
// and staff allowed it, the selfbooth opens by itself after a countdown, once per run. While
// the camera gives no live view over USB the page looks for a capture card every 5 s.
class SelfboothStartPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCountdownSeconds = 10;
    static constexpr std::chrono::seconds kRefreshPeriod{30};
    static constexpr std::chrono::seconds kCardSearchPeriod{5};

    explicit SelfboothStartPage(AppController& controller, QWidget* parent = nullptr);

    // Whether this run's automatic opening has been had: counted down, cancelled or overtaken.
    static bool autoOpenHandled();
    // A new run as far as the automatic opening goes; for tests, which share one process.
    static void resetAutoOpenHandled();

    bool countingDown() const { return countdown_.running(); }
    int secondsLeft() const { return secondsLeft_; }
    const std::optional<VideoInput>& hdmiCard() const { return hdmiCard_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeStepColumn();
    void rebuild();
    void autoOpenCheck();
    void tick();
    void cancelCountdown();
    QCoro::Task<> openSelfbooth(bool directly);
    void openEditor();
    void act(StepAction action);
    QCoro::Task<> lookForCard();
    QCoro::Task<> retryHdmi();
    void setTab(int tab);
    void retranslate();
    void applyColors();

    AppController& controller_;
    QPushButton* openEditor_;
    StartSummary* summary_;
    QButtonGroup* tabs_ = nullptr;
    QStackedWidget* tabPages_;
    ThemedLabel* stepsTitle_;
    std::array<StartStepRow*, 6> stepRows_{};
    // What each row's button does as the row shows now.
    std::array<StepAction, 6> stepActions_{};
    SwitchRow* autoOpen_;

    int tab_ = 0;
    int secondsLeft_ = 0;
    bool checking_ = false;
    std::optional<VideoInput> hdmiCard_;
    bool checkQueued_ = false;
    bool shownOnce_ = false;
    RepeatingTimer countdown_;
    RepeatingTimer refreshTimer_;
    RepeatingTimer cardTimer_;
    IconButton* settings_;
};
