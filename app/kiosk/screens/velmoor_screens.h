#pragma once

#include <QLabel>
#include <QVariantAnimation>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

#include "app/kiosk/screens/velmoor_blocks.h"

class KioskController;
class QKeyEvent;

class VelmoorCodeBox;
class VelmoorTimeBar;

// The Velmoor welcome: the session code typed on the keyboard (digit row or keypad) into six
// boxes, sent with Enter or "START SHOOTING". While it shows and its page is on top, it takes
// the digits, Backspace, Delete and Enter of the whole application; every other key, and
// Ctrl or Meta with Enter (the page's staff key), passes.
class VelmoorWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int digits = 6;

    VelmoorWelcomeScreen(KioskController& kiosk, std::function<void()> staff, QWidget* parent = nullptr);
    ~VelmoorWelcomeScreen() override;

    const QString& code() const { return code_; }
    const std::optional<QString>& error() const { return error_; }
    const QVariantAnimation& shake() const { return shake_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Whether the key is the screen's; it has acted on it then.
    bool _key(const QKeyEvent& key);
    bool _onTop() const;
    void _digit(const QString& digit);
    QCoro::Task<> _submit();
    void _refresh();
    void _retranslate();

    KioskController& kiosk_;
    QString code_;
    std::optional<QString> error_;
    QVariantAnimation shake_;
    VelmoorPill* ready_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* problem_ = nullptr;
    QLabel* problemText_ = nullptr;
    QWidget* boxRow_ = nullptr;
    std::array<VelmoorCodeBox*, digits> boxes_{};
    VelmoorButton* start_ = nullptr;
    QLabel* line_ = nullptr;
    QLabel* footer_ = nullptr;
};

// The Velmoor QR step: what the guest's page offers, the photos taken and on the page, the
// QR of the page, the time left and the guest's way back to the start.
class VelmoorQrScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int qrSide = 236;

    VelmoorQrScreen(KioskController& kiosk, std::function<void()> staff, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refresh();
    void _retranslate();

    KioskController& kiosk_;
    VelmoorPill* complete_ = nullptr;
    VelmoorPill* code_ = nullptr;
    VelmoorButton* done_ = nullptr;
    QLabel* thanks_ = nullptr;
    QLabel* taken_ = nullptr;
    QLabel* onPage_ = nullptr;
    QLabel* foot_ = nullptr;
    VelmoorPill* countdown_ = nullptr;
    VelmoorTimeBar* bar_ = nullptr;
    std::vector<std::pair<QLabel*, const char*>> texts_;
};
