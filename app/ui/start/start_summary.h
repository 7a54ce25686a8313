#pragma once

#include <QWidget>
#include <optional>

#include "app/ui/start/start_checklist.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class InitialBadge;
class ThemedLabel;
struct KioskTheme;

// The left side of the selfbooth start page: who the kiosk is signed in as, whether the
// selfbooth is ready or what it still needs, "Open selfbooth" with the auto-open countdown,
// and a picture of the welcome screen guests will see. Buttons whose screen is not part of
// the program are left out.
class StartSummary : public QWidget {
    Q_OBJECT
public:
    explicit StartSummary(QWidget* parent = nullptr);

    // `secondsLeft` while the auto-open countdown runs.
    void setState(const StartFacts& facts, const StartConditions& conditions, const KioskTheme& look,
                  std::optional<int> secondsLeft);

signals:
    void openPressed();
    void cancelPressed();
    void lookPressed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLook(const KioskTheme& look);
    void applyColors();

    QWidget* identity_;
    InitialBadge* avatar_;
    ThemedLabel* studioName_;
    ThemedLabel* kioskName_;
    ThemedLabel* headline_;
    ThemedLabel* lead_;
    QPushButton* open_;
    QWidget* countdown_;
    ThemedLabel* countdownText_;
    QPushButton* cancel_;
    ThemedLabel* missing_;
    QVBoxLayout* lookBox_;
    QWidget* lookShot_ = nullptr;
    QString lookShotId_;
    ThemedLabel* lookName_;
};
