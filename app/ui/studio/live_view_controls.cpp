/*
 * Lays three round buttons in a row and passes their clicks to the callbacks given by the host. A
 * click changes nothing in the look by itself: the host answers through setState, which repaints
 * the mirror and grid buttons. Tooltips and accessible names are set at construction and again
 * whenever the language changes.
 */
#include "app/ui/studio/live_view_controls.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "app/l10n/tr.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kIconSize = 20;
constexpr int kGap = 8;
constexpr double kDarkOpacity = 0.55;

// A 40-pixel circle holding one glyph: white with a black glyph while on, else dark and
// see-through with a white glyph.
class RoundButton : public QAbstractButton {
public:
    RoundButton(Icon icon, const char* key, std::function<void()> action, QWidget* parent)
        : QAbstractButton(parent), icon_(icon) {
        setObjectName(key);
        setFixedSize(LiveViewControls::kButtonSide, LiveViewControls::kButtonSide);
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the button, but a click does not take the focus from the widget that has it.
        setFocusPolicy(Qt::TabFocus);
        clickOnEnter(this);
        // The connection owns the callback, so it lives as long as the button does.
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }

    void setOn(bool on) {
        on_ = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // An on button is opaque; only the dark fill gets the alpha, which lets the picture under
        // it show through.
        QColor fill(on_ ? Qt::white : Qt::black);
        if (!on_) fill.setAlphaF(kDarkOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // Drawn after the fill, so that the ring lies on top of it. The brush is cleared first, or
        // the second ellipse would fill the circle again.
        if (keyboardFocus_ && hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(StudioTheme::colors(this).accent, 2));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        painter.setPen(on_ ? Qt::black : Qt::white);
        painter.setFont(iconFont(kIconSize));
        painter.drawText(rect(), Qt::AlignCenter, iconText(icon_));
    }
    void focusInEvent(QFocusEvent* event) override {
        // Recorded here because the reason is known only from the event; a later repaint could not
        // tell a Tab from a click.
        keyboardFocus_ = isKeyboardFocus(event->reason());
        QAbstractButton::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        keyboardFocus_ = false;
        QAbstractButton::focusOutEvent(event);
    }

private:
    Icon icon_;
    bool on_ = false;
    bool keyboardFocus_ = false;
};

}  // namespace

LiveViewControls::LiveViewControls(std::function<void()> onMirror, std::function<void()> onGrid,
                                   std::function<void()> onStop, QWidget* parent)
    : QWidget(parent) {
    setObjectName("live-view-controls");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    mirror_ = new RoundButton(Icon::flip, "live-mirror", std::move(onMirror), this);
    grid_ = new RoundButton(Icon::gridOn, "live-grid", std::move(onGrid), this);
    // Stop is an action, never a switch: it is never drawn on.
    stop_ = new RoundButton(Icon::stop, "live-stop", std::move(onStop), this);
    for (QAbstractButton* button : {mirror_, grid_, stop_}) row->addWidget(button);
    _retranslate();
    // Takes the size the layout asks for, so a host that places the row by hand gets its real
    // size: three buttons of 40 and two gaps of 8 make 136 x 40.
    adjustSize();
}

void LiveViewControls::setState(bool mirror, bool grid) {
    // The header knows the buttons only as QAbstractButton, since RoundButton is local to this
    // file. The casts hold because the constructor makes both of them as RoundButton.
    static_cast<RoundButton*>(mirror_)->setOn(mirror);
    static_cast<RoundButton*>(grid_)->setOn(grid);
}

// The buttons carry a glyph and no text, so the tip also serves as the name that screen readers
// announce.
void LiveViewControls::_retranslate() {
    const std::pair<QAbstractButton*, QString> tips[] = {{mirror_, l10n::tr("Mirror the live view")},
                                                         {grid_, l10n::tr("Grid")},
                                                         {stop_, l10n::tr("Stop live view")}};
    for (const auto& [button, tip] : tips) {
        button->setToolTip(tip);
        button->setAccessibleName(tip);
    }
}

void LiveViewControls::changeEvent(QEvent* event) {
    // Qt sends this event when a translator is installed or removed; the texts were stored already
    // translated and would otherwise stay in the old language.
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}
