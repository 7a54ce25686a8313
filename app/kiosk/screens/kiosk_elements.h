#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <chrono>
#include <functional>

class QLabel;
class QPushButton;

struct TextStyle;

// Gives `label` the font of `style` and the text colour `color`.
void applyTextStyle(QLabel* label, const TextStyle& style, const QColor& color);

// Whether the guest screens lay out for a portrait window: taller than 1.1 times its width.
// The one portrait rule of every kiosk screen.
bool kioskPortrait(QSizeF size);

// Holds the portrait or the landscape arrangement of a screen, whichever `kioskPortrait` of
// its space asks for, and builds the other one when the space turns.
class KioskLayout : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*()>;

    KioskLayout(Builder landscape, Builder portrait, QWidget* parent = nullptr);

    // None before the first layout.
    QWidget* arrangement() const { return arrangement_; }
    bool portrait() const { return portrait_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Builder landscapeBuilder_;
    Builder portraitBuilder_;
    QWidget* arrangement_ = nullptr;
    bool portrait_ = false;
};

// A column of the given width in the panel colour, its content centred.
class KioskSidePanel : public QWidget {
    Q_OBJECT
public:
    KioskSidePanel(int width, QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A time-left figure as the kiosk writes it everywhere: whole minutes, at least two digits
// and never wrapped into hours, a colon, the seconds within the minute in two digits.
QString kioskClock(std::chrono::milliseconds duration);

// The keypad of the kiosk's PINs: 1 2 3 / 4 5 6 / 7 8 9 / "Clear" 0 back, each key an
// outlined button named "pin-" and its digit, "clear" or "back". A pad that is not enabled
// ignores every key.
class PinPad : public QWidget {
    Q_OBJECT
public:
    struct Calls {
        std::function<void(const QString& digit)> digit;
        std::function<void()> clear;
        std::function<void()> back;
    };

    PinPad(Calls calls, int keyHeight, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QPushButton* _key(const QString& name, const QString& text, std::function<void()> press);
    void _restyle();
    void _retranslate();

    Calls calls_;
    int keyHeight_;
    QPushButton* clear_ = nullptr;
    QPushButton* back_ = nullptr;
    std::vector<QPushButton*> keys_;
};

// A row of circles, the first `filled` of them filled in the accent colour.
class PinDots : public QWidget {
    Q_OBJECT
public:
    explicit PinDots(int dots, QWidget* parent = nullptr);

    void setFilled(int filled);
    int dots() const { return dots_; }
    int filled() const { return filled_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int dots_;
    int filled_ = 0;
};

class KioskController;

// The bar over the style and shooting screens: the two stages, the current one marked, and
// the order's time left.
class KioskHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 64;

    explicit KioskHeader(const KioskController& kiosk, QWidget* parent = nullptr);

    // Follows the controller's step and time left.
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    const KioskController& kiosk_;
    std::array<QLabel*, 2> stages_{};
    std::array<QWidget*, 2> bars_{};
    QLabel* clock_ = nullptr;
};
