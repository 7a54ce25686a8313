#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QStringList>
#include <QUrl>

struct KioskTheme;
class KioskThemeShot;
class GlyphLabel;
class QPushButton;
class ThemedLabel;

// One skin in the picker's list: its PIN screen's picture, its name and, where it is in use,
// a mark and "In use: …". The focused skin's tile is framed in the accent colour. A press
// focuses the skin; nothing is applied.
class ThemeTile : public QAbstractButton {
    Q_OBJECT
public:
    ThemeTile(const KioskTheme& theme, QWidget* parent = nullptr);

    const KioskTheme& theme() const { return theme_; }
    // `inUse`: the translated places where the skin is in use now, in their order.
    void setShown(bool focused, const QStringList& inUse);
    bool focused() const { return focused_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const KioskTheme& theme_;
    ThemedLabel* name_;
    QWidget* inUseRow_;
    ThemedLabel* inUse_;
    bool focused_ = false;
    bool keyboardFocus_ = false;
};

// The card at the end of the list that offers a design of the studio's own, with a button
// that opens the maker's chat contact in the browser; disabled when there is no contact.
class CustomCard : public QFrame {
    Q_OBJECT
public:
    CustomCard(QUrl contact, QWidget* parent = nullptr);

    QPushButton* contactButton() const { return contact_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl address_;
    QPushButton* contact_;
};
