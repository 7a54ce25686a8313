#pragma once

// The Christmas skin's building blocks: its text styles, shades, shapes, pills, the language
// switch and the modal card over the veil.

#include <QColor>
#include <QPainterPath>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/ui/theme/icons.h"
#include "app/ui/theme/text_style.h"

class KioskController;
class QLabel;

// The skin's colours that carry no drawing of their own: muted green-grey text, and the
// pale beige of keys and disabled pills with its rim.
namespace XmasShades {
inline const QColor muted{0x6B, 0x7D, 0x70};
inline const QColor beige{0xF1, 0xE9, 0xD8};
inline const QColor beigeRim{0xD9, 0xCB, 0xAE};
}  // namespace XmasShades

// The dark green veil laid over a screen, `alpha` of 255 strong.
QColor xmasVeil(int alpha);
// `color` at `opacity`.
QColor xmasFaded(QColor color, qreal opacity);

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

