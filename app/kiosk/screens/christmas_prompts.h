#pragma once

// The prompts the Christmas skin lays over a step: the idle prompt, the time ribbon, the end
// question and an enlarged shot.

#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

#include "app/kiosk/screens/christmas_controls.h"

class KioskController;
class QLabel;
class XmasGhostPill;

// "Are you still there?" with the seconds left on a gold bauble; any press is activity.
class ChristmasIdlePrompt : public ChristmasModal {
    Q_OBJECT
public:
    explicit ChristmasIdlePrompt(KioskController& kiosk, QWidget* parent = nullptr);

    // The seconds shown for `left` on the prompt: whole seconds plus one.
    static int secondsShown(std::chrono::milliseconds left);
    void refresh();

private:
    KioskController& kiosk_;
    QLabel* count_ = nullptr;
    QLabel* sentence_ = nullptr;
};

// The red ribbon at the top centre with the session's time left; presses pass through it.
class ChristmasTimeWarning : public QWidget {
    Q_OBJECT
public:
    explicit ChristmasTimeWarning(const KioskController& kiosk, QWidget* parent = nullptr);

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const KioskController& kiosk_;
    QWidget* ribbon_ = nullptr;
    QLabel* left_ = nullptr;
};

// Whether to end the session early; the veil keeps shooting.
class ChristmasEndQuestion : public ChristmasModal {
    Q_OBJECT
public:
    explicit ChristmasEndQuestion(KioskController& kiosk, QWidget* parent = nullptr);
};

// One shot enlarged in an instant photo over the 75 % veil; "Close" and the veil close it,
// the photo itself keeps its presses.
class ChristmasZoom : public QWidget {
    Q_OBJECT
public:
    // Takes `photo`.
    ChristmasZoom(QWidget* photo, const QString& caption, std::function<void()> close, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> close_;
    QWidget* polaroid_ = nullptr;
    QWidget* photo_ = nullptr;
    XmasGhostPill* button_ = nullptr;
};

