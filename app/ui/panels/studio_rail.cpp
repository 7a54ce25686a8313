/*
 * Draws the bar of panel buttons, either as an upright rail with a footer or as a flat strip, with
 * the orientation choosing the branch throughout. A click only calls the `open` action with the
 * button's panel; it does not mark the button. The marks come from refresh, which gives each
 * RailButton its current state and its dot, and the button repaints itself from those flags. A
 * language change enters at StudioRail::changeEvent and is passed on to the buttons.
 */
#include "app/ui/panels/studio_rail.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QFrame>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kBarThickness = 64;
constexpr int kRailButtonSide = 48;
constexpr int kStripButtonWidth = 68;
constexpr qreal kRailIconSize = 24;
constexpr qreal kStripIconSize = 22;
constexpr qreal kDotSize = 4;
constexpr qreal kDotGap = 3;
constexpr qreal kStripLabelSize = 10.5;
constexpr int kHighlightMs = 200;
constexpr qreal kHighlightOpacity = 0.16;
constexpr qreal kFooterIconSize = 22;

// The size is 10.5, and QFont::setPixelSize takes whole pixels only, so the size is set through
// the helper.
QFont stripLabelFont(const QWidget* widget) {
    QFont font = widget->font();
    setLogicalPixelSize(font, kStripLabelSize);
    return font;
}

// Half of the 2 pixel pen falls outside its path, so the path is drawn in by 1 to keep the whole
// ring within `box`.
void paintFocus(QPainter& painter, const QWidget* widget, const QRectF& box) {
    painter.setPen(QPen(StudioTheme::colors(widget).accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 6, 6);
}

// The footer buttons show an icon and no text, so this is where their names come from, for the
// pointer and for screen readers.
void name(QAbstractButton* button, const QString& text) {
    button->setToolTip(text);
    button->setAccessibleName(text);
}

// `Button` picks the class and needs a constructor taking the icon, its size and the parent. The
// button is 40 pixels square, 8 less than a panel's button.
template <typename Button>
Button* footerButton(Icon icon, const char* objectName, const std::function<void()>& action, QWidget* parent) {
    auto* button = new Button(icon, kFooterIconSize, parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::TabFocus);
    button->setFixedSize(kRailButtonSide - 8, kRailButtonSide - 8);
    // The action is copied into the connection, so the caller's function need not outlive this
    // call. An empty one makes the click do nothing.
    QObject::connect(button, &QAbstractButton::clicked, parent, [action] {
        if (action) action();
    });
    return button;
}

// The help button's tonal fill: a round of the soft accent behind its icon.
class TonalIconButton : public IconButton {
public:
    using IconButton::IconButton;

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // This painter lives in its own block and ends before the base class paints, since a
            // widget takes only one active painter at a time. On a 40 pixel button the round is 36
            // wide and starts 2 pixels in.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(StudioTheme::colors(this).accentSoft);
            const qreal side = std::min(width(), height()) - 4;
            painter.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
        }
        IconButton::paintEvent(event);
    }
};

}  // namespace

RailButton::RailButton(StudioPanel panel, Qt::Orientation orientation, QWidget* parent)
    : QAbstractButton(parent), panel_(panel), orientation_(orientation) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(QStringLiteral("rail-button-%1").arg(int(panel)));
    retranslate();
    fade_.setDuration(kHighlightMs);
    // The fade drives highlight_ from 0 to 1 or back, and each step asks for a repaint.
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toReal();
        update();
    });
    // Both sizes fill the bar's 64 pixels. On the rail, 48 plus the list's margins of 8 on each
    // side make 64; on the strip, 63 plus the 1 pixel line above the buttons do.
    if (orientation == Qt::Vertical)
        setFixedSize(kRailButtonSide, kRailButtonSide);
    else
        setFixedSize(kStripButtonWidth, kBarThickness - 1);
}

void RailButton::retranslate() {
    // The strip paints the short name, but the accessible name below is the full one in both
    // orientations.
    setText(orientation_ == Qt::Vertical ? label(panel_) : shortLabel(panel_));
    setAccessibleName(label(panel_));
    // The strip shows its labels and has no tooltips.
    if (orientation_ == Qt::Vertical) setToolTip(label(panel_));
    update();
}

void RailButton::setCurrent(bool current) {
    // StudioRail::refresh calls this on all its buttons each time; returning here lets a fade that
    // is already running go on undisturbed.
    if (current == current_) return;
    current_ = current;
    // Stopped first, so that an old fade cannot write over the highlight set below.
    fade_.stop();
    // A button not on screen yet shows its state at once.
    if (!isVisible()) {
        highlight_ = current ? 1.0 : 0.0;
    } else {
        // Starts from the present highlight, not from an end. A button left when it is at 0.6
        // fades from 0.6 to 0 without a jump.
        fade_.setStartValue(highlight_);
        fade_.setEndValue(current ? 1.0 : 0.0);
        fade_.start();
    }
    // The icon's colour and fill follow current_ at once; only the tint behind it fades.
    update();
}

void RailButton::setDot(bool dot) {
    if (dot == dot_) return;
    dot_ = dot;
    update();
}

// The constructor fixes the size, so the present size is also the wanted one.
QSize RailButton::sizeHint() const { return size(); }

bool RailButton::event(QEvent* event) {
    // The rail's tooltip stands above its button, clear of the pointer.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty()) {
        const QFontMetrics metrics(QToolTip::font());
        const QPoint above = mapToGlobal(QPoint(0, -metrics.height() - 16));
        QToolTip::showText(above, toolTip(), this);
        return true;
    }
    return QAbstractButton::event(event);
}

void RailButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const StudioColors& colors = StudioTheme::colors(this);
    const QColor foreground = current_ ? colors.accent : colors.text;
    const qreal iconSize = orientation_ == Qt::Vertical ? kRailIconSize : kStripIconSize;

    if (orientation_ == Qt::Vertical) {
        if (highlight_ > 0) {
            QColor tint = colors.accent;
            // The tint's opacity grows with the fade: half way through it is 0.16 * 0.5 = 0.08.
            tint.setAlphaF(float(kHighlightOpacity * highlight_));
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        // Room for the dot is counted whether or not there is one, so the icon does not move when
        // a dot comes or goes. Here (48 - 24 - 3 - 4) / 2 = 8.5 is the icon's top, and a dot
        // starts at 8.5 + 24 + 3 = 35.5.
        const qreal top = (height() - iconSize - kDotGap - kDotSize) / 2;
        painter.setPen(foreground);
        painter.setFont(iconFont(iconSize, current_));
        painter.drawText(QRectF(0, top, width(), iconSize), Qt::AlignCenter, iconText(iconOf(panel_)));
        if (dot_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accent);
            painter.drawEllipse(QRectF((width() - kDotSize) / 2, top + iconSize + kDotGap, kDotSize, kDotSize));
        }
    } else {
        const QFont font = stripLabelFont(this);
        const QFontMetricsF metrics(font);
        // The line is at least as high as the dot that shares it with the label.
        const qreal lineHeight = std::max<qreal>(metrics.height(), kDotSize);
        const qreal top = (height() - iconSize - 4 - lineHeight) / 2;
        painter.setPen(foreground);
        painter.setFont(iconFont(iconSize, current_));
        painter.drawText(QRectF(0, top, width(), iconSize), Qt::AlignCenter, iconText(iconOf(panel_)));

        const qreal lineTop = top + iconSize + 4;
        // On the strip the dot stands before the label, and the two are centred as one. It takes 4
        // + 3 = 7 pixels, leaving 68 - 4 - 7 = 57 for the text instead of 64, so a long label may
        // be cut to an ellipsis only when it has a dot.
        const qreal lead = dot_ ? kDotSize + kDotGap : 0;
        const qreal room = width() - 4 - lead;
        const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
        const qreal lineWidth = lead + metrics.horizontalAdvance(shown);
        qreal x = (width() - lineWidth) / 2;
        if (dot_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accent);
            painter.drawEllipse(QRectF(x, lineTop + (lineHeight - kDotSize) / 2, kDotSize, kDotSize));
            x += lead;
        }
        painter.setPen(current_ ? colors.accent : colors.textMuted);
        painter.setFont(font);
        // After the dot x has moved on by `lead`, so the box is the text's own width, with one
        // pixel to spare.
        painter.drawText(QRectF(x, lineTop, lineWidth - lead + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         shown);
    }
    // The ring appears only for focus that came by the keyboard.
    if (keyboardFocus_ && hasFocus()) paintFocus(painter, this, QRectF(rect()));
}

void RailButton::focusInEvent(QFocusEvent* event) {
    // The reason comes with this event and cannot be asked for later, so it is kept for
    // paintEvent.
    keyboardFocus_ = isKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
}

void RailButton::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(event);
}

// Adds a button for each offered panel, in the given order, inside a scroll area. The footer
// belongs to the rail alone: on the strip its pointers stay null.
StudioRail::StudioRail(Qt::Orientation orientation, std::vector<StudioPanel> offered, Actions actions,
                       QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Qt::Vertical ? "studio-rail" : "studio-strip");
    const bool vertical = orientation == Qt::Vertical;
    if (vertical)
        setFixedWidth(kBarThickness);
    else
        setFixedHeight(kBarThickness);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (!vertical) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFixedHeight(1);
        outer->addWidget(line);
    }

    auto* scroll = new QScrollArea(this);
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    // No bars in a bar 64 pixels thick: the wheel and the keyboard scroll it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the strip needs the filter, as the rail already scrolls the way an upright wheel turns.
    // The filter uses scroll_, which is set by now.
    if (!vertical) scroll->viewport()->installEventFilter(this);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    auto* row = new QBoxLayout(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, list);
    row->setContentsMargins(vertical ? 8 : 0, vertical ? 8 : 0, vertical ? 8 : 0, 0);
    row->setSpacing(vertical ? 2 : 0);
    for (StudioPanel panel : offered) {
        auto* button = new RailButton(panel, orientation, list);
        // The `open` action is copied into each connection, so nothing depends on the `actions`
        // parameter after the constructor.
        connect(button, &QAbstractButton::clicked, this, [open = actions.open, panel] {
            if (open) open(panel);
        });
        row->addWidget(button, 0, vertical ? Qt::AlignHCenter : Qt::AlignVCenter);
        buttons_.push_back(button);
        if (vertical && dividerAfter(panel)) {
            auto* divider = new QFrame(list);
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            row->addSpacing(3);
            row->addWidget(divider);
            row->addSpacing(3);
        }
    }
    // Takes up the spare length, so that the buttons stay together at the start of the bar.
    row->addStretch(1);
    scroll->setWidget(list);
    // With a stretch of 1 the scroll area takes the free space, which keeps the rail's footer at
    // the bottom and lets the panel list scroll when the window is low.
    outer->addWidget(scroll, 1);

    if (vertical) {
        // Without a settings action there is no settings button, while the shortcuts and help
        // buttons are there in any case.
        if (actions.settings) {
            settings_ = footerButton<IconButton>(Icon::settings, "rail-settings", actions.settings, this);
            outer->addWidget(settings_, 0, Qt::AlignHCenter);
        }
        shortcuts_ = footerButton<IconButton>(Icon::keyboard, "rail-shortcuts", actions.shortcuts, this);
        outer->addWidget(shortcuts_, 0, Qt::AlignHCenter);
        outer->addSpacing(4);
        help_ = footerButton<TonalIconButton>(Icon::help, "rail-help", actions.help, this);
        outer->addWidget(help_, 0, Qt::AlignHCenter);
        outer->addSpacing(12);
    }
    // Must follow the creation of the footer buttons, which have no tooltip or accessible name
    // until this call.
    _retranslate();
}

void StudioRail::_retranslate() {
    // The checks cover the strip, which has no footer, and a rail without settings.
    if (settings_) name(settings_, l10n::tr("Settings"));
    if (shortcuts_) name(shortcuts_, l10n::tr("Keyboard shortcuts"));
    if (help_) name(help_, l10n::tr("Help"));
    for (RailButton* button : buttons_) button->retranslate();
}

void StudioRail::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

bool StudioRail::eventFilter(QObject* watched, QEvent* event) {
    // The strip has no vertical extent: an upright wheel moves it sideways.
    if (event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        // A wheel event that already has a sideways part is left to the scroll area.
        if (delta.x() == 0 && delta.y() != 0) {
            QScrollBar* bar = scroll_->horizontalScrollBar();
            // Turning the wheel down gives a negative delta, so -120 moves the strip 120 pixels
            // further along. QScrollBar::setValue keeps the result within its range.
            bar->setValue(bar->value() - delta.y());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StudioRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), StudioTheme::colors(this).surface);
}

void StudioRail::refresh(StudioPanel current, const Photo* photo, bool panelShown) {
    // On the strip the current panel is marked only while its panel is open; the rail marks it
    // either way.
    const bool standsOut = orientation_ == Qt::Vertical || panelShown;
    for (RailButton* button : buttons_) {
        button->setCurrent(standsOut && button->panel() == current);
        // No photo means no dots. The photo is read during this call and not kept, so an edit
        // shows its dot only after another refresh.
        button->setDot(photo && isActiveOn(button->panel(), *photo));
    }
}

// Null when the panel was not among those offered, so callers have to check.
RailButton* StudioRail::buttonFor(StudioPanel panel) const {
    for (RailButton* button : buttons_)
        if (button->panel() == panel) return button;
    return nullptr;
}
