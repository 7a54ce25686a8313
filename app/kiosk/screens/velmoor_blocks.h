#pragma once

#include <QColor>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "app/kiosk/kiosk_skin.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/text_style.h"

class KioskController;
class QPainter;
class Spinner;

// The Velmoor skin's outline of cards, pills and boxes, and the thicker one of a focused control.
constexpr int velmoorOutline = 2;
constexpr int velmoorFocusOutline = 3;

// `style` at `size` logical pixels.
TextStyle velmoorSized(TextStyle style, qreal size);
// The display style in the skin's display face at `size` pixels.
TextStyle velmoorDisplay(const QWidget* widget, qreal size);
// The skin's ink: outlines, shadows and filled parts; the theme's text colour without one.
QColor velmoorInk(const QWidget* widget);
// A label of plain text in `style`.
QLabel* velmoorLabel(const TextStyle& style, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);
// An icon glyph `size` pixels high in `color`.
QLabel* velmoorGlyph(Icon icon, qreal size, const QColor& color, QWidget* parent);
// Paints a card's hard shadow, fill and outline in `face`.
void paintVelmoorCard(QPainter& painter, const QRectF& face, const CardDecoration& card);
// The room the skin's shadow takes right of and below a card.
QMargins velmoorShadowRoom(const QWidget* widget);

// The Velmoor skin's spaced capitals: its body face, semi-bold, `size` pixels, letters set
// apart by a sixth of the size, in the muted colour.
TextStyle velmoorCaps(const QWidget* widget, qreal size = 13);

// The skin's wordmark in its display face, with the tagline in capitals under it unless
// compact; held down, it opens the staff's way in.
class VelmoorWordmark : public QWidget {
    Q_OBJECT
public:
    VelmoorWordmark(qreal size, std::function<void()> longPress = nullptr, bool compact = false,
                    QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _retranslate();

    qreal size_;
    std::function<void()> longPress_;
    QTimer hold_;
    QLabel* mark_ = nullptr;
    QLabel* tagline_ = nullptr;
};

// A rounded label with an ink outline: a coloured dot or an icon before its text, cream on
// ink when filled. With a tap action it is a button.
class VelmoorPill : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::optional<QColor> dot = std::nullopt;
        std::optional<Icon> icon = std::nullopt;
        bool filled = false;
        qreal textSize = 13;
    };

    VelmoorPill(const QString& label, Look look, std::function<void()> tap = nullptr, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setDot(const QColor& dot);
    void setFilled(bool filled);
    QString label() const;

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _restyle();

    Look look_;
    std::function<void()> tap_;
    QLabel* dot_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

// The skin's card: its fill, 2 px ink outline and hard offset shadow round `content`,
// `padding` inside; `radius` and `fill` replace the skin's own.
class VelmoorCard : public QWidget {
    Q_OBJECT
public:
    VelmoorCard(QWidget* content, int padding, std::optional<qreal> radius = std::nullopt,
                std::optional<QColor> fill = std::nullopt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qreal> radius_;
    std::optional<QColor> fill_;
};

// The skin's main button: capitals on the skin's pink gradient, an ink outline and the hard
// shadow, an arrow after the label when asked; disabled without an action, and while busy its
// spinner takes the arrow's place.
class VelmoorButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr int height = 64;

    VelmoorButton(const QString& label, std::function<void()> action, bool arrow, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Empty: disabled.
    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    bool busy() const { return busy_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> action_;
    bool arrow_;
    bool busy_ = false;
    Spinner* spinner_ = nullptr;
};

// The inside margins of the skin's guest pages.
class PageFrame : public QWidget {
    Q_OBJECT
public:
    explicit PageFrame(QWidget* content, QWidget* parent = nullptr);
};

// "VI" and "EN" side by side in one outlined pill; the current language's side is filled,
// the other switches the guest's language.
class LanguageSwitch : public QWidget {
    Q_OBJECT
public:
    explicit LanguageSwitch(KioskController& kiosk, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _refresh();

    std::array<VelmoorPill*, 2> sides_{};
};

// "POWERED BY ORVELA" in the skin's capitals; the same in every language.
class PoweredBy : public QLabel {
    Q_OBJECT
public:
    explicit PoweredBy(QWidget* parent = nullptr);
};
