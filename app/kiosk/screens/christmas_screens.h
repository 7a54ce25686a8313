#pragma once

// The Christmas skin's own guest screens: the welcome step's code on a gift tag and the QR
// step. Its prompts and building blocks are in christmas_prompts.h and christmas_controls.h.

#include <QPushButton>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "app/kiosk/kiosk_timing.h"
#include "app/kiosk/screens/christmas_controls.h"
#include "app/kiosk/screens/christmas_prompts.h"

class KioskController;
class QLabel;
class QVariantAnimation;

class ChristmasGarland;

// The welcome step: the six-digit code typed on the gift tag's keypad, sent with "Start
// shooting".
class ChristmasWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    ChristmasWelcomeScreen(KioskController& kiosk, std::function<void()> staff, const KioskSeams& seams,
                           QWidget* parent = nullptr);
    ~ChristmasWelcomeScreen() override;

    const QString& typed() const { return typed_; }
    const std::optional<QString>& error() const { return error_; }
    // Follows the controller, the language and the account.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _digit(const QString& digit);
    void _clear();
    void _back();
    void _submit();

    KioskController& kiosk_;
    QString typed_;
    std::optional<QString> error_;
    QWidget* content_ = nullptr;
    QWidget* status_ = nullptr;
    QLabel* statusText_ = nullptr;
    XmasLang* lang_ = nullptr;
    QWidget* headline_ = nullptr;
    QWidget* hat_ = nullptr;
    QLabel* tagline_ = nullptr;
    QLabel* studio_ = nullptr;
    QWidget* tag_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QWidget* problem_ = nullptr;
    QLabel* problemText_ = nullptr;
    ChristmasGarland* garland_ = nullptr;
    std::vector<QPushButton*> keys_;
    XmasPill* start_ = nullptr;
    QLabel* line_ = nullptr;
    QWidget* decoration_ = nullptr;
    QLabel* footer_ = nullptr;
    QVariantAnimation* shake_ = nullptr;
};

// The QR step: the order page's code on a tilted card, the figures of the session, the
// last shots as instant photos and "Done, back to the start" with the time left.
class ChristmasQrScreen : public QWidget {
    Q_OBJECT
public:
    ChristmasQrScreen(KioskController& kiosk, std::function<void()> staff, const KioskSeams& seams,
                      QWidget* parent = nullptr);

    // The texts of "Taken" and "On your page" for the controller's order and shots.
    struct Figures {
        QString taken;
        QString onPage;
    };
    static Figures figuresOf(KioskController& kiosk);
    // The done pill's clock for `left` of the QR step: whole seconds rounded up.
    static QString clockOf(std::chrono::milliseconds left);
    // Follows the controller, the language and the uploads.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The card, the column and the instant photos, in the current language.
    void _build();
    void _placeShots();

    KioskController& kiosk_;
    bool builtVietnamese_ = false;
    QWidget* content_ = nullptr;
    QLabel* studio_ = nullptr;
    XmasLang* lang_ = nullptr;
    QWidget* card_ = nullptr;
    QWidget* column_ = nullptr;
    QLabel* taken_ = nullptr;
    QLabel* uploads_ = nullptr;
    XmasPill* done_ = nullptr;
    QLabel* clock_ = nullptr;
    QWidget* shots_ = nullptr;
};
