#pragma once

// The Christmas skin's own guest screens (welcome and QR), the prompts it lays over every
// step, the sheets and questions of its shooting screen, and the controls and text styles
// they share. The drawings come from christmas_art.h and christmas_snow.h.

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/kiosk/kiosk_timing.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/text_style.h"

class KioskController;
class QLabel;
class QVariantAnimation;

// The skin's text styles, each at a size in units.
namespace Xmas {
TextStyle script(qreal size, const QColor& color = QColor(0xFF, 0xF8, 0xEC), qreal lineHeight = 1.0);
TextStyle caps(qreal size, const QColor& color = QColor(0x0F, 0x35, 0x27), int weight = 700);
TextStyle sans(qreal size, const QColor& color = QColor(0x0F, 0x35, 0x27), qreal lineHeight = 1.4, int weight = 500);
TextStyle serif(qreal size, const QColor& color = QColor(0x0F, 0x35, 0x27), qreal lineHeight = 1.1, int weight = 900);

// The texts drawn in the script face, the same in both languages: the face has no
// Vietnamese letters.
inline const QString headline = QStringLiteral("Merry\nChristmas");
inline const QString greeting = QStringLiteral("Merry Christmas!");

// `text` with its first character upper-cased.
QString capitalized(const QString& text);
// A plain-text label in `style`.
QLabel* label(const QString& text, const TextStyle& style, QWidget* parent);
}  // namespace Xmas

// The gift tag's outline in a box of `size`: top corners cut, bottom corners rounded by 28.
QPainterPath xmasTagOutline(QSizeF size);
// The banner's outline in a box of `size`: a V notch 12 % of the height deep in its lower edge.
QPainterPath xmasRibbonOutline(QSizeF size);
// Twenty beige dashes round the circle in `box`.
void paintDashedRing(QPainter& painter, const QRectF& box);
// The garland's gold wire sagging across `box`.
void paintGarlandWire(QPainter& painter, const QRectF& box);

// The skin's filled stadium button: pine green (or berry red), its label upper-cased and
// followed by its icon or, while busy, a spinner. Without a press it is disabled: pale beige,
// muted, never snowy.
class XmasPill : public QPushButton {
    Q_OBJECT
public:
    struct Look {
        std::optional<Icon> icon = std::nullopt;
        bool red = false;
        int height = 54;
        bool snowy = false;
    };

    XmasPill(const QString& label, std::function<void()> press, Look look, QWidget* parent = nullptr);

    // Empty: disabled.
    void setPress(std::function<void()> press);
    void setBusy(bool busy);
    void setLabel(const QString& label);
    bool busy() const { return busy_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room a layout of chips inside the pill takes at its right end.
    int _chipWidth() const;

    std::function<void()> press_;
    Look look_;
    bool busy_ = false;
};

// The skin's outlined stadium button, 62 high.
class XmasGhostPill : public QPushButton {
    Q_OBJECT
public:
    XmasGhostPill(const QString& label, std::function<void()> press, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The "VI" / "EN" switch: the current language's half filled and idle, the other switching
// the kiosk's language.
class XmasLang : public QWidget {
    Q_OBJECT
public:
    explicit XmasLang(KioskController& kiosk, QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KioskController& kiosk_;
    QPushButton* vi_ = nullptr;
    QPushButton* en_ = nullptr;
};

// A cream card of `width` on the screen dimmed by the 62 % veil, snow on its top and a red
// ribbon above it. A press on the veil runs `dismiss`; presses on the card stay there.
class ChristmasModal : public QWidget {
    Q_OBJECT
public:
    // Takes `content`.
    ChristmasModal(QWidget* content, int width, std::function<void()> dismiss, int snowSeed, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void()> dismiss_;
    QWidget* card_ = nullptr;
    QWidget* capped_ = nullptr;
};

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
    QString caption_;
    XmasGhostPill* button_ = nullptr;
};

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
    void _placeShots();

    KioskController& kiosk_;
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
