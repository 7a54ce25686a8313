#pragma once

#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/kiosk/kiosk_skin.h"
#include "app/ui/theme/icons.h"

class QPainter;

// The hard shadow a control stands on under a lifted skin: 0.8 times the skin's offset, in
// the skin's ink (the theme's text colour when the skin has none). None without the lifted
// look.
std::optional<HardShadow> kioskLift(const QWidget* widget);

// The corner radius of the kiosk's buttons: the skin's, else 4.
qreal kioskControlRadius(const QWidget* widget);

// Paints the shadow a rounded box `face` casts.
void paintLiftShadow(QPainter& painter, const QRectF& face, qreal radius, const HardShadow& shadow);

// A button of the guest screens, disabled while it has no press callback. Under the lifted
// look it stands on its own hard shadow, drawn in the room it leaves right and below.
class KioskButton : public QPushButton {
    Q_OBJECT
public:
    // Empty: disabled.
    void setPress(std::function<void()> press);
    void setLabel(const QString& label);

protected:
    enum class Kind { primary, secondary };

    KioskButton(Kind kind, const QString& label, std::function<void()> press, std::optional<Icon> icon, int height,
                QWidget* parent);

    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The button's style sheet in the colours at the button; `margins` leave room for the shadow.
    QString _sheet(const QString& margins) const;
    void _restyle();
    void _holdHeight();

    Kind kind_;
    std::function<void()> press_;
    std::optional<Icon> icon_;
    int height_;
};

// The filled button of a screen's main action: bold label, 28 px from 88 high, 24 px below.
class KioskPrimaryButton : public KioskButton {
    Q_OBJECT
public:
    KioskPrimaryButton(const QString& label, std::function<void()> press, std::optional<Icon> icon, int height,
                       QWidget* parent = nullptr);

    // The label's pixel size for a button `height` high.
    static int labelSize(int height);
};

// The outlined button of a screen's other actions.
class KioskSecondaryButton : public KioskButton {
    Q_OBJECT
public:
    KioskSecondaryButton(const QString& label, std::function<void()> press, std::optional<Icon> icon, int height,
                         QWidget* parent = nullptr);
};

// Stands `button` on a rounded box that casts the lifted look's hard shadow; without the
// lifted look the button shows unchanged. 999 as `radius` gives a pill.
class KioskLift : public QWidget {
    Q_OBJECT
public:
    explicit KioskLift(QWidget* button, std::optional<qreal> radius = std::nullopt, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _relayout();

    QWidget* button_;
    std::optional<qreal> radius_;
};

// The brand lockup of the guest screens; held down, it opens the staff's way in.
class KioskLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal size = 44;

    explicit KioskLogo(std::function<void()> longPress, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> longPress_;
    QTimer hold_;
};
