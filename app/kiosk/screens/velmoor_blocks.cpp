/*
 * Builds a kiosk skin's labels, pills, cards and buttons from shared helpers that look up skin and
 * theme through the widget they are given. Cards and buttons reserve space for the offset shadow
 * in their layout or size and take the same space off again when painting, so both sides have to
 * use `velmoorShadowRoom`. Pills and buttons read their face colours at each paint, while child
 * labels carry style sheets that must be set again when colours change. Input ends in callbacks
 * handed in by the host; the language switch calls the controller and redraws itself on language
 * change events.
 */
#include "app/kiosk/screens/velmoor_blocks.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QVBoxLayout>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_studio.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/l10n/tr.h"
#include "app/services/settings/language.h"
#include "app/ui/spinner.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr qreal kCapsSpacing = 1.0 / 6;
constexpr int kPillPadding = 14;
constexpr int kPillHeight = 36;
constexpr int kDot = 10;
constexpr int kButtonLabel = 15;
constexpr qreal kButtonSpacing = 0.08;
constexpr int kButtonArrow = 24;
// As wide as the arrow, since the spinner is shown in the arrow's place.
constexpr int kSpinnerSide = 24;
constexpr int kPageMargin = 36;

}  // namespace

TextStyle velmoorSized(TextStyle style, qreal size) {
    // The font and the style's own size are set together, so code reading either one gets the same
    // number. The style is a copy; the caller's stays as it was.
    setLogicalPixelSize(style.font, size);
    style.size = size;
    return style;
}

TextStyle velmoorDisplay(const QWidget* widget, qreal size) {
    // Sized before the skin gets it, so the skin's display style starts from the final size.
    return skinOf(widget).display(velmoorSized(KioskType::display(widget), size));
}

QColor velmoorInk(const QWidget* widget) { return skinOf(widget).ink.value_or(StudioTheme::colors(widget).text); }

QLabel* velmoorLabel(const TextStyle& style, QWidget* parent, Qt::Alignment alignment) {
    auto* made = new QLabel(parent);
    // Plain text keeps Qt from reading markup in a configured wordmark or tagline; such characters
    // show as typed.
    made->setTextFormat(Qt::PlainText);
    made->setAlignment(alignment);
    applyTextStyle(made, style, style.color);
    return made;
}

QLabel* velmoorGlyph(Icon icon, qreal size, const QColor& color, QWidget* parent) {
    auto* made = new QLabel(iconText(icon), parent);
    made->setFont(iconFont(size));
    // `name()` gives the colour as #rrggbb, without its alpha.
    made->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return made;
}

void paintVelmoorCard(QPainter& painter, const QRectF& face, const CardDecoration& card) {
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius over half the shorter side is cut down to it: 30 on a 100 by 40 face becomes 20,
    // giving round ends.
    const qreal radius = std::min(card.radius, std::min(face.width(), face.height()) / 2);
    // Drawn before the card, so the card's fill lies over the shadow.
    if (card.shadow) paintLiftShadow(painter, face, radius, *card.shadow);
    // A pen is centred on its path. Moving the path in by half the width keeps the whole outline
    // within `face`: a 2 px border is drawn on a path 1 px inside.
    const qreal inset = card.border ? card.border->width / 2 : 0;
    painter.setPen(card.border ? QPen(card.border->color, card.border->width) : Qt::NoPen);
    painter.setBrush(card.fill);
    painter.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), radius, radius);
}

QMargins velmoorShadowRoom(const QWidget* widget) {
    const QPointF offset = skinOf(widget).liftOffset;
    // An offset of (4, 6) gives 4 px on the right and 6 below. A negative offset counts as 0, so
    // no room is kept on the left or top.
    return {0, 0, qRound(std::max<qreal>(0, offset.x())), qRound(std::max<qreal>(0, offset.y()))};
}

TextStyle velmoorCaps(const QWidget* widget, qreal size) {
    TextStyle style = velmoorSized(KioskType::label(widget), size);
    style.font.setWeight(QFont::DemiBold);
    // Absolute spacing is in pixels and does not grow with the font, so it is worked out from the
    // size: 12 px text gets gaps of 2 px.
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, kCapsSpacing * size);
    return style;
}

// ---- VelmoorWordmark

VelmoorWordmark::VelmoorWordmark(qreal size, std::function<void()> longPress, bool compact, QWidget* parent)
    : QWidget(parent), size_(size), longPress_(std::move(longPress)) {
    setObjectName(QStringLiteral("kiosk-logo"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    mark_ = velmoorLabel(skinOf(this).wordmarkStyle(velmoorDisplay(this, size)), this, Qt::AlignCenter);
    column->addWidget(mark_);
    if (!compact) {
        // A sixth of the wordmark's size but at least 12 px: a 96 px mark gets 16, a 60 px mark
        // gets 12 rather than 10.
        tagline_ = velmoorLabel(velmoorCaps(this, std::max<qreal>(12, size / 6)), this, Qt::AlignCenter);
        column->addWidget(tagline_);
    }
    // Presses on the lettering go to this widget, whose handlers time the hold. The tagline is
    // null when compact, hence the check.
    for (QLabel* part : {mark_, tagline_})
        if (part) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One shot per press: holding on longer does not call the action again.
    hold_.setSingleShot(true);
    connect(&hold_, &QTimer::timeout, this, [this] {
        if (longPress_) longPress_();
    });
    // A studio change rereads the texts. The studio is looked up once, here; language and parent
    // changes come through `changeEvent`.
    if (auto* studio = KioskStudio::find(this)) connect(studio, &KioskStudio::changed, this, &VelmoorWordmark::_retranslate);
    _retranslate();
}

void VelmoorWordmark::_retranslate() {
    mark_->setText(wordmarkOf(this));
    // A skin without a tagline clears the label, so the text of an earlier skin does not stay.
    if (tagline_) tagline_->setText(skinOf(this).tagline ? brandText(this, *skinOf(this).tagline) : QString());
    setAccessibleName(mark_->text());
}

void VelmoorWordmark::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) _retranslate();
    QWidget::changeEvent(event);
}

void VelmoorWordmark::mousePressEvent(QMouseEvent* event) {
    // The platform's press-and-hold time decides how long is long enough. Letting go sooner stops
    // the timer and nothing happens.
    if (event->button() == Qt::LeftButton) hold_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    event->accept();
}

void VelmoorWordmark::mouseReleaseEvent(QMouseEvent* event) {
    hold_.stop();
    event->accept();
}

void VelmoorWordmark::hideEvent(QHideEvent* event) {
    // A hidden widget may not get the release, so the hold ends here; otherwise the timer could
    // still fire after the page has gone.
    hold_.stop();
    QWidget::hideEvent(event);
}

// ---- VelmoorPill

VelmoorPill::VelmoorPill(const QString& text, Look look, std::function<void()> tap, QWidget* parent)
    : QWidget(parent), look_(look), tap_(std::move(tap)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPillPadding, 0, kPillPadding, 0);
    row->setSpacing(8);
    if (look_.dot) {
        dot_ = new QLabel(this);
        dot_->setFixedSize(kDot, kDot);
        row->addWidget(dot_);
    }
    if (look_.icon) {
        icon_ = new QLabel(iconText(*look_.icon), this);
        icon_->setFont(iconFont(look_.textSize + 5));
        row->addWidget(icon_);
    }
    text_ = velmoorLabel(velmoorCaps(this, look_.textSize), this);
    row->addWidget(text_);
    // Only a pill with an action joins the Tab order. Tab focus is not given by a click, so
    // touching a pill does not bring up the focus outline.
    if (tap_) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    setLabel(text);
    _restyle();
}

void VelmoorPill::setLabel(const QString& text) {
    text_->setText(text);
    setAccessibleName(text);
}

QString VelmoorPill::label() const { return text_->text(); }

// The height is at least `kPillHeight` and the width is the layout's own: a row of 80 by 20 gives
// 80 by 36.
QSize VelmoorPill::sizeHint() const { return layout()->sizeHint().expandedTo({0, kPillHeight}); }

void VelmoorPill::setFilled(bool filled) {
    look_.filled = filled;
    _restyle();
}

// Recolours the dot. The dot's label is made in the constructor, and only when the look passed
// there has a dot.
void VelmoorPill::setDot(const QColor& dot) {
    look_.dot = dot;
    _restyle();
}

void VelmoorPill::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    const QColor color = look_.filled ? colors.onAccent : velmoorInk(this);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // Copies the text's sheet, so the text has to be styled first.
    if (icon_) icon_->setStyleSheet(text_->styleSheet());
    // A radius of half the side, 5 px of 10, turns the square label into a circle.
    if (dot_ && look_.dot)
        dot_->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px;").arg(look_.dot->name()).arg(kDot / 2));
    update();
}

void VelmoorPill::changeEvent(QEvent* event) {
    // The labels' sheets hold fixed colours and would keep the old theme's without this.
    if (event->type() == QEvent::PaletteChange) _restyle();
    QWidget::changeEvent(event);
}

void VelmoorPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(velmoorOutline / 2.0, velmoorOutline / 2.0, -velmoorOutline / 2.0, -velmoorOutline / 2.0);
    const qreal width = hasFocus() ? velmoorFocusOutline : velmoorOutline;
    painter.setPen(QPen(velmoorInk(this), width));
    painter.setBrush(look_.filled ? velmoorInk(this) : StudioTheme::colors(this).surface);
    painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
}

void VelmoorPill::mousePressEvent(QMouseEvent* event) {
    // Taken, so that the release comes here too.
    if (tap_) {
        event->accept();
        return;
    }
    // Without an action the base class ignores the press, which lets it pass on to the parent.
    QWidget::mousePressEvent(event);
}

void VelmoorPill::mouseReleaseEvent(QMouseEvent* event) {
    if (!tap_) return QWidget::mouseReleaseEvent(event);
    // Sliding off the pill before letting go cancels the tap, as on an ordinary button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap_();
    event->accept();
}

void VelmoorPill::keyPressEvent(QKeyEvent* event) {
    if (tap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)) {
        tap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- VelmoorCard

VelmoorCard::VelmoorCard(QWidget* content, int padding, std::optional<qreal> radius, std::optional<QColor> fill,
                         QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill) {
    auto* box = new QVBoxLayout(this);
    // The shadow room is added to the padding: 20 with a shadow offset of (4, 4) gives 20 left and
    // top, 24 right and bottom. The content thus sits evenly inside the painted face, not the
    // whole widget.
    box->setContentsMargins(QMargins(padding, padding, padding, padding) + velmoorShadowRoom(this));
    box->addWidget(content);
}

void VelmoorCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF face = QRectF(rect()).marginsRemoved(QMarginsF(velmoorShadowRoom(this)));
    paintVelmoorCard(painter, face, skinOf(this).cardDecoration(StudioTheme::colors(this), fill_, radius_));
}

// ---- VelmoorButton

VelmoorButton::VelmoorButton(const QString& text, std::function<void()> action, bool arrow, QWidget* parent)
    : QPushButton(parent), arrow_(arrow) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    QFont font = velmoorCaps(this, kButtonLabel).font;
    // Wide capitals would not fit the longer labels of a 360-wide card.
    font.setLetterSpacing(QFont::AbsoluteSpacing, kButtonSpacing * kButtonLabel);
    setFont(font);
    // `height` is the class's constant, which hides QWidget's `height()`. The shadow's room is
    // added to it, so the face itself stays 64 px high.
    setFixedHeight(height + velmoorShadowRoom(this).bottom());
    spinner_ = new Spinner(kSpinnerSide, 3, this);
    spinner_->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        // The action is read at the click, so one set later by `setAction` takes effect without
        // connecting again.
        if (action_ && !busy_) action_();
    });
    setLabel(text);
    setAction(std::move(action));
}

void VelmoorButton::setLabel(const QString& text) {
    setText(text);
    setAccessibleName(text);
    updateGeometry();
}

void VelmoorButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    setEnabled(bool(action_));
    update();
}

// A busy button stays enabled and keeps its look; its clicks are dropped in the handler connected
// by the constructor.
void VelmoorButton::setBusy(bool busy) {
    busy_ = busy;
    spinner_->setVisible(busy);
    update();
}

QSize VelmoorButton::sizeHint() const {
    // The arrow takes 24 px and a gap of 12. A 200 px label with an arrow asks for 200 + 64 + 36 =
    // 300 px, plus the shadow's room.
    const int arrow = arrow_ ? kButtonArrow + 12 : 0;
    return {fontMetrics().horizontalAdvance(text()) + 2 * 32 + arrow + velmoorShadowRoom(this).right(),
            height + velmoorShadowRoom(this).bottom()};
}

void VelmoorButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    const QRect face = rect().marginsRemoved(velmoorShadowRoom(this));
    // Ends about 28 px from the face's right edge, as the arrow does in `paintEvent`; the two
    // insets have to change together.
    spinner_->move(face.right() - 28 - kSpinnerSide, face.center().y() - kSpinnerSide / 2);
}

void VelmoorButton::paintEvent(QPaintEvent*) {
    const KioskSkin& skin = skinOf(this);
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    const QRectF face = QRectF(rect()).marginsRemoved(QMarginsF(velmoorShadowRoom(this)));
    const qreal radius = kioskControlRadius(this);
    // This fill is what a disabled button shows; an enabled one has the gradient painted over it.
    CardDecoration card = skin.cardDecoration(colors, skin.buttonFill.value_or(colors.line), radius);
    // The focus outline replaces the card's own border, and also appears when the skin has none.
    if (hasFocus()) card.border = CardBorder{velmoorFocusOutline, velmoorInk(this)};
    paintVelmoorCard(painter, face, card);
    if (isEnabled()) {
        // The face in the skin's gradient, inside its outline.
        QLinearGradient gradient(face.topLeft(), face.bottomRight());
        gradient.setColorAt(0, skin.gradientStart.value_or(colors.line));
        gradient.setColorAt(1, skin.gradientEnd.value_or(colors.inverse));
        // The full border width, not half as in `paintVelmoorCard`, so the gradient starts where
        // the outline ends. The radius shrinks by the same amount to keep the corners parallel.
        const qreal inset = card.border ? card.border->width : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(face.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    }
    const QColor textColor = isEnabled() ? velmoorInk(this) : colors.textMuted;
    painter.setPen(textColor);
    painter.setFont(font());
    // Kept free while busy too, so the label does not move when the spinner replaces the arrow. On
    // a 300 px face the text is centred between 16 and 248.
    const int arrowRoom = arrow_ ? kButtonArrow + 12 : 0;
    painter.drawText(face.adjusted(16, 0, -arrowRoom - 16, 0), Qt::AlignCenter, text());
    if (arrow_ && !busy_) {
        painter.setFont(iconFont(kButtonArrow));
        painter.drawText(face.adjusted(0, 0, -28, 0), Qt::AlignRight | Qt::AlignVCenter, iconText(Icon::arrowForward));
    }
}

// ---- PageFrame, LanguageSwitch, PoweredBy

PageFrame::PageFrame(QWidget* content, QWidget* parent) : QWidget(parent) {
    auto* box = new QVBoxLayout(this);
    // Comes to 36 px at the sides, 28 at the top and 24 at the bottom.
    box->setContentsMargins(kPageMargin, kPageMargin - 8, kPageMargin, kPageMargin - 12);
    box->addWidget(content);
}

LanguageSwitch::LanguageSwitch(KioskController& kiosk, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The two sides share their outline.
    row->setSpacing(-velmoorOutline);
    // The order matters: the tap handler and `_refresh` both take index 0 as Vietnamese.
    const std::array<std::pair<AppLanguage, const char*>, 2> sides{{{AppLanguage::vi, "vi"}, {AppLanguage::en, "en"}}};
    for (std::size_t index = 0; index < sides.size(); ++index) {
        const auto [language, name] = sides[index];
        const bool vietnamese = index == 0;
        // The controller is captured by reference, so it has to outlive the switch. A tap does not
        // change the fill itself; that waits for the language change event.
        auto* side = new VelmoorPill(QString::fromLatin1(name).toUpper(), {}, [&kiosk, language = language, vietnamese] {
            // The current language's side does nothing.
            if (vietnamese != l10n::isVietnamese()) kiosk.setLanguage(language);
        }, this);
        side->setObjectName(QStringLiteral("kiosk-lang-") + QLatin1String(name));
        row->addWidget(side);
        sides_[index] = side;
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _refresh();
}

void LanguageSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _refresh();
    QWidget::changeEvent(event);
}

void LanguageSwitch::_refresh() {
    sides_[0]->setFilled(l10n::isVietnamese());
    sides_[1]->setFilled(!l10n::isVietnamese());
}

PoweredBy::PoweredBy(QWidget* parent) : QLabel(QStringLiteral("POWERED BY ORVELA"), parent) {
    setObjectName(QStringLiteral("kiosk-powered-by"));
    setTextFormat(Qt::PlainText);
    // Smaller than the default capitals of 13 px; the letter gap shrinks with it to about 1.8 px.
    const TextStyle style = velmoorCaps(this, 11);
    applyTextStyle(this, style, style.color);
}
