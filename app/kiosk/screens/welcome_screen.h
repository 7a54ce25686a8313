#pragma once

#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/kiosk/screens/kiosk_screen.h"
#include "app/services/settings/language.h"

class KioskAccount;
class KioskController;
class PinDots;

// The classic skin's screen of the welcome step: the guest types the six-digit PIN of the
// order's receipt on the pad and the kiosk looks the order up; the language, two studio
// samples, the account's problem when the kiosk cannot serve guests, and the staff's hint.
class WelcomeScreen : public KioskScreen {
    Q_OBJECT
public:
    static constexpr int pinLength = 6;
    static constexpr int shakeMs = 420;

    // `staff` is the page's staff access, called on a long press on the logo.
    WelcomeScreen(KioskController& kiosk, KioskAccount& account, std::function<void()> staff,
                  QWidget* parent = nullptr);

    const QString& typed() const { return typed_; }
    const std::optional<QString>& error() const { return error_; }
    // How far the dots stand sideways at `progress` (0..1) of the shake: three swings whose
    // width falls from 12 to 0.
    static qreal shakeOffset(qreal progress);

protected:
    QWidget* build(bool portrait) override;

private:
    QWidget* _topRow();
    QWidget* _headline(bool portrait);
    QWidget* _samples(int height);
    QWidget* _pinPanel(bool portrait);
    QWidget* _accountProblem(const QString& problem);
    QWidget* _languageButton(AppLanguage language, const QString& label);
    void _digit(const QString& digit);
    void _clear();
    void _back();
    QCoro::Task<> _submit(QString pin);
    void _placeDots();

    KioskController& kiosk_;
    KioskAccount& account_;
    std::function<void()> staff_;
    QString typed_;
    std::optional<QString> error_;
    QVariantAnimation shake_;
    QPointer<PinDots> dots_;
};
