#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;

#include "app/models/photo.h"
#include "app/ui/panels/studio_panel.h"

// One panel's button on the rail or the strip: its icon over the dot that says the panel has
// edits on the selected photo (and, on the strip, its short label).
class RailButton : public QAbstractButton {
    Q_OBJECT
public:
    RailButton(StudioPanel panel, Qt::Orientation orientation, QWidget* parent = nullptr);

    StudioPanel panel() const { return panel_; }
    void retranslate();
    // Current: the accent colour and the filled icon (on the rail also a tinted background).
    void setCurrent(bool current);
    void setDot(bool dot);
    bool current() const { return current_; }
    bool dot() const { return dot_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    StudioPanel panel_;
    bool keyboardFocus_ = false;
    Qt::Orientation orientation_;
    bool current_ = false;
    bool dot_ = false;
    // 0..1, the share of the current panel's background drawn.
    qreal highlight_ = 0;
    QVariantAnimation fade_;
};

// The panel buttons of the studio window: a vertical column beside the canvas (with the
// settings, keyboard shortcuts and help buttons under it) or a horizontal strip under the
// canvas. It keeps nothing of its own: refresh tells it what to show.
class StudioRail : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(StudioPanel)> open;
        std::function<void()> shortcuts;
        std::function<void()> help;
        // Empty: no settings button.
        std::function<void()> settings;
    };

    // `offered` are the panels the window can show, in rail order.
    StudioRail(Qt::Orientation orientation, std::vector<StudioPanel> offered, Actions actions,
               QWidget* parent = nullptr);

    // `photo` is the selected photo or none; `panelShown` matters only on the strip, whose
    // current button stands out only while its panel is on screen.
    void refresh(StudioPanel current, const Photo* photo, bool panelShown = true);

    // None when the panel is not offered.
    RailButton* buttonFor(StudioPanel panel) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _retranslate();

    Qt::Orientation orientation_;
    QScrollArea* scroll_;
    std::vector<RailButton*> buttons_;
    // The vertical rail's own buttons, none on the strip (and no settings without its action).
    QAbstractButton* settings_ = nullptr;
    QAbstractButton* shortcuts_ = nullptr;
    QAbstractButton* help_ = nullptr;
};
