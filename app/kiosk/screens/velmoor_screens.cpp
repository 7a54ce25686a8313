/*
 * Builds two pages of the kiosk as Qt widget trees: one where a guest types a session code, and
 * one that shows the QR code of the guest's photos. On the first, an application-wide event filter
 * hands key presses to _key, which edits code_ or starts the coroutine _submit; the answer comes
 * back as error_ and a shake of the boxes. The second takes no typed input and shows the order,
 * the upload counts and the time left that the controller reports. On both, _refresh copies the
 * current state into widgets made once in the constructor, and _retranslate sets the fixed texts
 * and then calls _refresh, so it must run after the widgets exist.
 */
#include "app/kiosk/screens/velmoor_screens.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_skin.h"
#include "app/kiosk/kiosk_studio.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/qr_code.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/booth/upload_report.h"
#include "app/ui/navigator.h"
#include "app/ui/theme/studio_theme.h"

namespace {

// Six boxes and five gaps make the row 6 x 64 + 5 x 12 = 444 pixels wide, which has to fit the
// welcome card's inner width together with the room for the shake.
constexpr int kBoxSide = 64;
constexpr int kBoxGap = 12;
constexpr int kShakeMs = 420;
constexpr int kBoxChangeMs = 140;
// Serves both as the greatest swing of the shake and as the empty room left on each side of the
// box row; the two must stay equal or the row would be cut off at its holder's edge.
constexpr qreal kShakeWidth = 12;
// The notice's wrap width below follows from this: 560 - 64 - 5 - 4 - 28 - 24 - 10 = 425. A change
// to the card's padding, or to the notice's margins, spacing or icon size in the constructor, has
// to be carried into that sum by hand.
constexpr int kWelcomeCardWidth = 560;
// The card's width less its padding and shadow, the notice's border and padding, and its icon.
constexpr int kNoticeTextWidth = kWelcomeCardWidth - 2 * 32 - 5 - 2 * 2 - 2 * 14 - 24 - 10;
constexpr int kSideCardWidth = 360;
constexpr int kQrPadding = 14;
constexpr int kBarHeight = 8;
// The error's line keeps its height, so nothing moves when an error comes or goes.
constexpr int kLineHeight = 28;
const QColor kReady(0x3F, 0x8A, 0x58);
const QColor kNotReady(0xD9, 0x8A, 0x1C);

}  // namespace

// ---- the code boxes

// One box of the typed code: its digit, the caret of the next one, or a small dot.
class VelmoorCodeBox : public QWidget {
public:
    enum class State { filled, active, empty };

    // The animation runs from 0 to 1 and every step asks for a repaint; paintEvent reads the share
    // from it. It starts only when set() meets a new state, so a fresh box is drawn at rest as
    // empty.
    VelmoorCodeBox(int index, QWidget* parent) : QWidget(parent), index_(index) {
        setFixedSize(kBoxSide, kBoxSide);
        change_ = new QVariantAnimation(this);
        change_->setStartValue(0.0);
        change_->setEndValue(1.0);
        change_->setDuration(kBoxChangeMs);
        connect(change_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        _name();
    }

    // _refresh calls this for all six boxes on every change, so the fade starts only when the
    // state differs. A new digit in a box that is already filled is repainted without a fade.
    void set(State state, const QString& digit) {
        digit_ = digit;
        if (state != state_) {
            before_ = state_;
            state_ = state;
            // start() does nothing on a running animation, so a second change within the 140 ms
            // needs the stop to fade from the beginning again.
            change_->stop();
            change_->start();
            _name();
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        // Outside a run the share is taken as 1 and the animation's own value is not read, so a
        // box that has never changed state still shows its content in full.
        const qreal shown = change_->state() == QAbstractAnimation::Running ? change_->currentValue().toDouble() : 1.0;
        QPainter painter(this);
        const QRectF face(0, 0, kBoxSide, kBoxSide);
        const auto fillOf = [&](State state) { return state == State::filled ? velmoorInk(this) : colors.panel; };
        // Only the active box has a thicker border. The width is blended with the same share as
        // the fill, so halfway through a change it lies midway between the two outlines.
        const auto borderOf = [](State state) { return state == State::active ? velmoorFocusOutline + 1 : velmoorOutline; };
        CardDecoration card = skinOf(this).cardDecoration(colors, mix(fillOf(before_), fillOf(state_), shown), 14);
        if (card.border) card.border->width = borderOf(before_) + (borderOf(state_) - borderOf(before_)) * shown;
        // Boxes stand flat in the card.
        card.shadow.reset();
        paintVelmoorCard(painter, face, card);
        // Set after the card is painted, so only the digit, caret or dot fades in. The content of
        // the former state is gone at once, while fill and border move over gradually.
        painter.setOpacity(shown);
        switch (state_) {
        case State::filled:
            painter.setPen(colors.onAccent);
            painter.setFont(velmoorDisplay(this, 34).font);
            painter.drawText(face, Qt::AlignCenter, digit_);
            break;
        case State::active:
            // The caret is 3 pixels wide and 64 - 36 = 28 high: it runs from x 30.5 to 33.5 and
            // from y 18 to 46, centred in the box.
            painter.fillRect(QRectF(face.center().x() - 1.5, face.top() + 18, 3, face.height() - 36), velmoorInk(this));
            break;
        case State::empty:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.line);
            painter.drawEllipse(face.center(), 5, 5);
            break;
        }
    }

private:
    // Blends each channel in a straight line: from 0.2 to 0.6 with a share of 0.25 gives 0.3.
    // Alpha is not carried over, so the result is opaque.
    static QColor mix(const QColor& from, const QColor& to, qreal share) {
        return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                                float(from.greenF() + (to.greenF() - from.greenF()) * share),
                                float(from.blueF() + (to.blueF() - from.blueF()) * share));
    }

    // The object name carries the index and the state, so the third box reads
    // kiosk-pin-box-2-active while it waits for its digit. It must be renewed at each change of
    // state.
    void _name() {
        // Indexed by the value of State, so the order here must follow the order of the enum.
        static constexpr const char* names[] = {"filled", "active", "empty"};
        setObjectName(QStringLiteral("kiosk-pin-box-%1-%2").arg(index_).arg(QLatin1String(names[int(state_)])));
    }

    int index_;
    State state_ = State::empty;
    // The state the fade starts from. It equals state_ until the first change, which makes the
    // blend in paintEvent come out as the plain look of that state.
    State before_ = State::empty;
    QString digit_;
    QVariantAnimation* change_ = nullptr;
};

// ---- VelmoorWelcomeScreen

VelmoorWelcomeScreen::VelmoorWelcomeScreen(KioskController& kiosk, std::function<void()> staff, QWidget* parent)
    : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-velmoor-welcome"));
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    // Made without a label; _refresh sets the text and the dot from the account's state at the end
    // of the constructor and on each change.
    ready_ = new VelmoorPill(QString(), {.dot = kReady}, nullptr, body);
    top->addWidget(ready_);
    top->addStretch(1);
    top->addWidget(new LanguageSwitch(kiosk_, body));
    column->addLayout(top);
    column->addStretch(1);

    // The callback is moved into the wordmark and the screen keeps no copy, so staff must not be
    // used after this line.
    column->addWidget(new VelmoorWordmark(96, std::move(staff), false, body), 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto* inside = new QWidget(this);
    auto* card = new QVBoxLayout(inside);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(14);
    title_ = velmoorLabel(velmoorCaps(this, 15), inside, Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(velmoorInk(this).name()));
    hint_ = velmoorLabel(KioskType::small(this), inside, Qt::AlignCenter);
    hint_->setObjectName(QStringLiteral("kiosk-pin-hint"));
    hint_->setWordWrap(true);
    card->addWidget(title_);
    card->addWidget(hint_);

    problem_ = new QFrame(inside);
    problem_->setObjectName(QStringLiteral("kiosk-account-problem"));
    // The id selector keeps the border and background on the frame itself. QLabel is a QFrame too,
    // so a rule without it would also draw the border round the icon and the text inside.
    problem_->setStyleSheet(QStringLiteral("#kiosk-account-problem { background: %1; border: 2px solid %2; border-radius: 12px; }")
                                .arg(StudioTheme::colors(this).surface.name(), kNotReady.name()));
    auto* notice = new QHBoxLayout(problem_);
    notice->setContentsMargins(14, 10, 14, 10);
    notice->setSpacing(10);
    notice->addWidget(velmoorGlyph(Icon::warning, 24, kNotReady, problem_), 0, Qt::AlignTop);
    problemText_ = velmoorLabel(KioskType::small(this), problem_);
    problemText_->setWordWrap(true);
    notice->addWidget(problemText_, 1);
    card->addWidget(problem_);

    // The row moves inside its holder while it shakes.
    auto* holder = new QWidget(inside);
    // The row gets no layout in its holder on purpose: a layout would put it back at its own
    // position and undo the moves of the shake.
    boxRow_ = new QWidget(holder);
    auto* boxes = new QHBoxLayout(boxRow_);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(kBoxGap);
    for (int index = 0; index < digits; ++index) {
        boxes_[std::size_t(index)] = new VelmoorCodeBox(index, boxRow_);
        boxes->addWidget(boxes_[std::size_t(index)]);
    }
    // With no layout in the holder, nothing else gives the row its size, and the holder's size on
    // the next line is computed from it.
    boxRow_->adjustSize();
    // The holder is 444 + 2 x 12 = 468 pixels wide, so the row can swing 12 pixels either way
    // without being clipped.
    holder->setFixedSize(boxRow_->size() + QSize(int(2 * kShakeWidth), 0));
    // The resting place is x = 12, not 0; the shake's handler adds its offset to the same base.
    boxRow_->move(int(kShakeWidth), 0);
    card->addWidget(holder, 0, Qt::AlignHCenter);

    // Starts without an action. _refresh sets one once the code is complete and takes it away
    // again while a lookup runs.
    start_ = new VelmoorButton(QString(), nullptr, true, inside);
    start_->setObjectName(QStringLiteral("kiosk-pin-start"));
    card->addWidget(start_);
    line_ = velmoorLabel(KioskType::small(this), inside, Qt::AlignCenter);
    line_->setFixedHeight(kLineHeight);
    card->addWidget(line_);

    auto* framed = new VelmoorCard(inside, 32, std::nullopt, std::nullopt, body);
    framed->setFixedWidth(kWelcomeCardWidth);
    column->addWidget(framed, 0, Qt::AlignHCenter);
    column->addStretch(1);

    auto* bottom = new QHBoxLayout;
    footer_ = velmoorLabel(velmoorCaps(this, 11), body);
    bottom->addWidget(footer_);
    bottom->addStretch(1);
    bottom->addWidget(new PoweredBy(body));
    column->addLayout(bottom);

    // The page itself holds just the frame; the body built above is handed to PageFrame, so
    // margins here stay at zero.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PageFrame(body, this));

    shake_.setStartValue(0.0);
    shake_.setEndValue(1.0);
    shake_.setDuration(kShakeMs);
    connect(&shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double v = value.toDouble();
        // Three full swings that die out, as 6 pi is three periods and the factor 1 - v falls to
        // 0. At v = 1/12 the offset is 12 x 11/12 = 11, so the row stands at x = 23; at v = 1/4 it
        // is -9, so x = 3; at v = 1 the row is back at 12.
        const double offset = std::sin(6 * std::numbers::pi * v) * kShakeWidth * (1 - v);
        boxRow_->move(int(kShakeWidth + std::round(offset)), 0);
    });

    // Both sources lead to the same full refresh, so it does not matter which of them changed
    // first or whether both did.
    connect(&kiosk_, &KioskController::changed, this, &VelmoorWelcomeScreen::_refresh);
    connect(&kiosk_.app().account(), &KioskAccount::changed, this, &VelmoorWelcomeScreen::_refresh);
    // Comes last because it writes to nearly every widget made above, and its closing _refresh
    // gives the pills, boxes, button and notice their first content.
    _retranslate();
}

VelmoorWelcomeScreen::~VelmoorWelcomeScreen() {
    // Removed before the members go, so no key press of the application can reach eventFilter
    // while the screen is being torn down.
    qApp->removeEventFilter(this);
    // The shake's handler moves boxRow_, so the animation ends here while the screen's widgets
    // still exist.
    shake_.stop();
}

void VelmoorWelcomeScreen::showEvent(QShowEvent* event) {
    // Installed once: a second install would only move it to the front.
    qApp->removeEventFilter(this);
    // Not taken out again when the screen is hidden. eventFilter tests isVisible() for each key
    // press instead, so a hidden screen claims none.
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

bool VelmoorWelcomeScreen::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application sees the press before its receiver does, and answering true
    // keeps it from the focused widget. An unclaimed press can come by again for the next
    // receiver, so _key must change nothing when it answers false.
    if (event->type() == QEvent::KeyPress && isVisible() && _onTop()) return _key(static_cast<const QKeyEvent&>(*event));
    return QWidget::eventFilter(watched, event);
}

// Decides whether key presses belong to this screen, by climbing from it to the Navigator above
// and asking whether the page it came through is the current one. Without a Navigator on the way
// the screen counts as on top.
bool VelmoorWelcomeScreen::_onTop() const {
    // A dialog or an open menu takes the keyboard first, even though the page beneath is still the
    // navigator's current one.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    // Up to the navigator's page that holds the screen, across the canvas the page lays it on.
    const QWidget* widget = this;
    while (widget) {
        const QWidget* above = widget->parentWidget();
        // Here widget is the direct child of the navigator through which the climb arrived, which
        // is what currentWidget() can be compared with; comparing with this would fail for a
        // screen nested deeper in its page.
        if (const auto* navigator = qobject_cast<const Navigator*>(above)) return navigator->currentWidget() == widget;
        if (!above) {
            const QGraphicsProxyWidget* proxy = widget->graphicsProxyWidget();
            // A widget embedded in a graphics scene has no parent widget, so the climb would end
            // at the canvas. It goes on from the first view that shows the scene; a plain
            // top-level window, or a scene without views, ends it as on top.
            if (!proxy || !proxy->scene() || proxy->scene()->views().isEmpty()) return true;
            above = proxy->scene()->views().first();
        }
        widget = above;
    }
    return true;
}

// Answers true for each key that belongs to the code entry, even when the key has no effect at the
// moment, such as a seventh digit or Backspace on an empty code, so that it does not reach another
// widget.
bool VelmoorWelcomeScreen::_key(const QKeyEvent& key) {
    const QString text = key.text();
    // The typed text is tested first, because on some keyboard layouts the digit row gives digits
    // only with Shift and the key code alone would not tell. Only the ASCII digits 0 to 9 count.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        _digit(text);
        return true;
    }
    // Catches a digit key whose text is not a digit, for instance an empty one. The key codes are
    // consecutive, so Key_7 - Key_0 gives 7.
    if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
        _digit(QString::number(key.key() - Qt::Key_0));
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Backspace:
        // Backspace and Delete leave error_ standing; a newly typed digit is what removes it.
        if (!code_.isEmpty() && !kiosk_.busy()) {
            code_.chop(1);
            _refresh();
        }
        return true;
    case Qt::Key_Delete:
        if (!kiosk_.busy()) {
            code_.clear();
            _refresh();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Tested before anything is claimed, so Enter with Ctrl or Meta goes on to the rest of the
        // page even when the code is complete.
        if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
        // The returned task is dropped, which does not stop the work: a QCoro coroutine starts at
        // once and runs on without its Task object. An incomplete code makes Enter a claimed key
        // without effect.
        if (code_.size() == digits && !kiosk_.busy()) _submit();
        return true;
    default: return false;
    }
}

// Keeps code_ at no more than six digits and unchanged while the kiosk is busy. A refused digit
// causes no refresh and leaves the error as it is.
void VelmoorWelcomeScreen::_digit(const QString& digit) {
    if (code_.size() >= digits || kiosk_.busy()) return;
    code_ += digit;
    error_.reset();
    _refresh();
}

// Sends the code and, if it is refused, shows the reason, empties the boxes and shakes them. An
// empty answer means there is no refusal to show, and the screen is left as it stands.
QCoro::Task<> VelmoorWelcomeScreen::_submit() {
    // The screen can be destroyed while the lookup is awaited; the guarded pointer then turns
    // null, and no member may be touched before it has been tested.
    const QPointer<VelmoorWelcomeScreen> self(this);
    auto looking = kiosk_.enterPin(code_);
    const std::optional<QString> refused = co_await looking;
    // The order matters: isVisible() uses this, so self has to be tested first. An answer that
    // arrives while the screen is hidden is dropped too.
    if (!self || !refused || !isVisible()) co_return;
    error_ = *refused;
    // Cleared directly and without _digit, so error_ set above survives until the guest types
    // again.
    code_.clear();
    // Stopping first lets a second refusal shake the row from the start, since start() is ignored
    // while the animation runs.
    shake_.stop();
    shake_.start();
    _refresh();
}

// Writes the whole state to the widgets and can be called at any time and any number of times.
// Each change of code_ or error_ must be followed by a call, as nothing else carries them to the
// screen.
void VelmoorWelcomeScreen::_refresh() {
    const bool busy = kiosk_.busy();
    const std::optional<QString> problem = kiosk_.app().account().problem();
    ready_->setLabel(problem ? l10n::tr(QStringLiteral("NOT READY"))
                             : l10n::tr(QStringLiteral("READY TO SHOOT · STUDIO READY")));
    ready_->setDot(problem ? kNotReady : kReady);
    problem_->setVisible(problem.has_value());
    problemText_->setText(problem.value_or(QString()));
    // Wrapped inside a card of fixed width, so as tall as its lines at that width.
    problemText_->setFixedSize(kNoticeTextWidth, problemText_->heightForWidth(kNoticeTextWidth));
    for (int index = 0; index < digits; ++index) {
        // With the code 481 and no lookup running, boxes 0 to 2 are filled, box 3 has the caret
        // and boxes 4 and 5 show dots. While busy box 3 shows a dot as well, and with six digits
        // no box is active.
        const auto state = index < code_.size()              ? VelmoorCodeBox::State::filled
                           : index == code_.size() && !busy ? VelmoorCodeBox::State::active
                                                            : VelmoorCodeBox::State::empty;
        boxes_[std::size_t(index)]->set(state, index < code_.size() ? code_.mid(index, 1) : QString());
    }
    // The same two conditions as for Enter in _key, so button and keyboard agree on when a code
    // may be sent.
    start_->setAction(code_.size() == digits && !busy ? std::function<void()>([this] { _submit(); }) : nullptr);
    start_->setBusy(busy);
    const StudioColors& colors = StudioTheme::colors(this);
    // One label serves both the hint and the error. Its object name exists only while it shows an
    // error, which tells the two apart.
    line_->setObjectName(error_ ? QStringLiteral("kiosk-pin-error") : QString());
    line_->setText(error_ ? *error_ : l10n::tr(QStringLiteral("No code yet? Get one at the checkout counter.")));
    QFont font = line_->font();
    // Changes the weight on a copy of the label's own font, so family and size stay as the label
    // was made.
    font.setWeight(error_ ? QFont::DemiBold : QFont::Normal);
    line_->setFont(font);
    line_->setStyleSheet(QStringLiteral("color: %1;").arg((error_ ? colors.danger : colors.textMuted).name()));
}

// Sets the texts that depend on the language alone. Those that also depend on state, such as the
// ready pill and the line under the button, are translated in _refresh, which therefore has to
// follow.
void VelmoorWelcomeScreen::_retranslate() {
    title_->setText(l10n::tr(QStringLiteral("ENTER YOUR SESSION CODE")));
    hint_->setText(l10n::tr(QStringLiteral("Type the 6-digit code you got at the counter on the keyboard, then press Enter.")));
    start_->setLabel(l10n::tr(QStringLiteral("START SHOOTING")));
    const std::optional<QString>& footer = skinOf(this).footer;
    footer_->setText(footer ? brandText(this, *footer) : QString());
    _refresh();
}

void VelmoorWelcomeScreen::changeEvent(QEvent* event) {
    // error_ is kept as finished text, so a message already on screen stays in the language it
    // arrived in; the other texts change at once.
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

// ---- VelmoorQrScreen

// The share of the QR step still left, as a filled bar.
class VelmoorTimeBar : public QWidget {
public:
    explicit VelmoorTimeBar(QWidget* parent) : QWidget(parent) { setFixedHeight(kBarHeight); }

    // Expects a share from 0 to 1 and does not check it; the limit is applied by
    // VelmoorQrScreen::_refresh.
    void setFraction(double fraction) {
        fraction_ = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioTheme::colors(this).line);
        painter.drawRoundedRect(rect(), kBarHeight / 2.0, kBarHeight / 2.0);
        painter.setBrush(velmoorInk(this));
        // Drawn over the full-length track: a bar 300 wide with a fraction of 0.5 is filled up to
        // 150, and at 0 only the track is left.
        painter.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), kBarHeight / 2.0, kBarHeight / 2.0);
    }

private:
    double fraction_ = 1;
};

namespace {

// The two strings are English keys for l10n::tr, not finished texts. texts_ keeps the bare
// pointers, so they must point to literals or other storage that outlives the screen.
struct Offer {
    Icon icon;
    const char* title;
    const char* text;
};

constexpr std::array<Offer, 3> kOffers{{
    {Icon::photoLibrary, "See & edit your photos", "Look through the whole album and adjust the colours"},
    {Icon::download, "Download the originals", "Keep every original file in full quality"},
    {Icon::print, "Frame & print", "Pick a frame design and order prints right away"},
}};

}  // namespace

VelmoorQrScreen::VelmoorQrScreen(KioskController& kiosk, std::function<void()> staff, QWidget* parent)
    : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-velmoor-qr"));
    const StudioColors& colors = StudioTheme::colors(this);
    // Notes a label together with its English key, so _retranslate can set it again in each
    // language. A label made without this helper has to be given its text elsewhere.
    const auto translated = [this](QLabel* made, const char* text) {
        texts_.emplace_back(made, text);
        return made;
    };
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* head = new QWidget(this);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(new VelmoorWordmark(34, std::move(staff), true, head));
    headRow->addStretch(1);
    headRow->addWidget(new LanguageSwitch(kiosk_, head));
    column->addWidget(new VelmoorCard(head, 12, std::nullopt, std::nullopt, body));

    auto* main = new QWidget(this);
    auto* mainRow = new QHBoxLayout(main);
    mainRow->setContentsMargins(0, 0, 0, 0);
    mainRow->setSpacing(24);

    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    complete_ = new VelmoorPill(QString(), {.icon = Icon::checkCircle}, nullptr, main);
    left->addWidget(complete_, 0, Qt::AlignLeft);
    left->addWidget(translated(velmoorLabel(velmoorDisplay(this, 48), main), "Your photos are ready!"));
    left->addWidget(translated(velmoorLabel(KioskType::small(this), main), "Scan the QR code beside with your phone to:"));
    auto* offers = new QHBoxLayout;
    offers->setSpacing(14);
    // One card for each offer, all with stretch 1, so they share the row's width. The wrapped
    // labels grow downwards and the stretch at each card's end keeps the contents at the top.
    for (const Offer& offer : kOffers) {
        auto* inside = new QWidget(this);
        auto* lines = new QVBoxLayout(inside);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        lines->addWidget(velmoorGlyph(offer.icon, 26, velmoorInk(this), inside));
        QLabel* title = translated(velmoorLabel(KioskType::bodyStrong(this), inside), offer.title);
        title->setWordWrap(true);
        lines->addWidget(title);
        QLabel* text = translated(velmoorLabel(velmoorSized(KioskType::small(this), 14), inside), offer.text);
        text->setWordWrap(true);
        lines->addWidget(text);
        lines->addStretch(1);
        offers->addWidget(new VelmoorCard(inside, 14, 16, std::nullopt, main), 1);
    }
    left->addLayout(offers);
    left->addStretch(1);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(14);
    // Builds one figure card and hands its labels back through value and foot, which _refresh
    // writes to later. A null foot means a card without the small line below the number.
    const auto figure = [&](const char* caption, Icon icon, QLabel*& value, QLabel** foot) {
        auto* inside = new QWidget(this);
        auto* lines = new QVBoxLayout(inside);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->addWidget(translated(velmoorLabel(velmoorCaps(this, 12), inside), caption));
        top->addStretch(1);
        top->addWidget(velmoorGlyph(icon, 22, velmoorInk(this), inside));
        lines->addLayout(top);
        value = velmoorLabel(velmoorDisplay(this, 36), inside);
        lines->addWidget(value);
        if (foot) {
            *foot = velmoorLabel(velmoorSized(KioskType::small(this), 13), inside);
            lines->addWidget(*foot);
        }
        lines->addStretch(1);
        return new VelmoorCard(inside, 14, 16, std::nullopt, main);
    };
    figures->addWidget(figure("PHOTOS TAKEN", Icon::photoCamera, taken_, nullptr), 1);
    VelmoorCard* uploads = figure("ON YOUR PAGE", Icon::cloudDone, onPage_, &foot_);
    uploads->setObjectName(QStringLiteral("kiosk-qr-uploads"));
    figures->addWidget(uploads, 1);
    left->addLayout(figures);
    mainRow->addLayout(left, 1);

    auto* side = new QWidget(this);
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(0, 0, 0, 0);
    sideColumn->setSpacing(12);
    // Read once here: whether the code pill and the QR code exist is settled when the screen is
    // made, and an order that comes later does not add them. code_ stays null without an order.
    const std::optional<OnlineOrder>& order = kiosk_.order();
    if (order) {
        code_ = new VelmoorPill(QString(), {}, nullptr, side);
        code_->setObjectName(QStringLiteral("kiosk-online-code"));
        sideColumn->addWidget(code_, 0, Qt::AlignHCenter);
    }
    // An order without an address still gets its code pill, but no QR box.
    if (order && !order->orderUrl.isEmpty()) {
        auto* qr = new QrCode(order->orderUrl, qrSide, side);
        qr->setObjectName(QStringLiteral("kiosk-online-qr"));
        auto* white = new QFrame(side);
        white->setObjectName(QStringLiteral("kiosk-online-qr-box"));
        // White whatever the theme, because a QR code needs a light margin to be read. The box
        // measures 236 + 2 x 14 + 2 x 2 = 268 pixels, which fits the side card's 360 less its
        // padding of 2 x 20.
        white->setStyleSheet(QStringLiteral("#kiosk-online-qr-box { background: white; border: 2px solid %1; border-radius: 14px; }")
                                 .arg(velmoorInk(this).name()));
        auto* box = new QVBoxLayout(white);
        box->setContentsMargins(kQrPadding, kQrPadding, kQrPadding, kQrPadding);
        box->addWidget(qr);
        sideColumn->addWidget(white, 0, Qt::AlignHCenter);
    }
    auto* scan = new QHBoxLayout;
    scan->addStretch(1);
    scan->addWidget(velmoorGlyph(Icon::qrCodeScanner, 20, colors.textMuted, side));
    scan->addWidget(translated(velmoorLabel(velmoorSized(KioskType::small(this), 14), side), "Scan with your phone camera or Zalo"));
    scan->addStretch(1);
    sideColumn->addLayout(scan);
    sideColumn->addStretch(1);

    auto* timer = new QWidget(this);
    auto* timerColumn = new QVBoxLayout(timer);
    timerColumn->setContentsMargins(0, 0, 0, 0);
    timerColumn->setSpacing(8);
    auto* timerRow = new QHBoxLayout;
    timerRow->addWidget(translated(velmoorLabel(velmoorSized(KioskType::small(this), 14), timer), "Back to the start in"));
    timerRow->addStretch(1);
    countdown_ = new VelmoorPill(QString(), {.filled = true}, nullptr, timer);
    countdown_->setObjectName(QStringLiteral("kiosk-qr-countdown"));
    timerRow->addWidget(countdown_);
    timerColumn->addLayout(timerRow);
    bar_ = new VelmoorTimeBar(timer);
    timerColumn->addWidget(bar_);
    sideColumn->addWidget(new VelmoorCard(timer, 12, 14, colors.panel, side));
    // Leaves through the controller alone; the screen does no navigation of its own.
    done_ = new VelmoorButton(QString(), [this] { kiosk_.reset(); }, true, side);
    done_->setObjectName(QStringLiteral("kiosk-qr-done"));
    sideColumn->addWidget(done_);
    auto* sideCard = new VelmoorCard(side, 20, std::nullopt, std::nullopt, main);
    sideCard->setFixedWidth(kSideCardWidth);
    mainRow->addWidget(sideCard);

    column->addWidget(new VelmoorCard(main, 24, std::nullopt, colors.panel, body), 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new PoweredBy(body));
    bottom->addStretch(1);
    thanks_ = velmoorLabel(velmoorCaps(this, 11), body);
    bottom->addWidget(thanks_);
    column->addLayout(bottom);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new PageFrame(body, this));

    // The screen has no timer: the countdown and its bar move only when one of these two signals
    // arrives.
    connect(&kiosk_, &KioskController::changed, this, &VelmoorQrScreen::_refresh);
    connect(&kiosk_.app().uploads(), &UploadReport::changed, this, &VelmoorQrScreen::_refresh);
    _retranslate();
}

// Takes every figure afresh from the controller and the upload report. Without an order the shots
// are the controller's own and none count as uploaded, so the card reads 0 / 12 after twelve
// shots.
void VelmoorQrScreen::_refresh() {
    const std::optional<OnlineOrder>& order = kiosk_.order();
    int shots = int(kiosk_.shots().size());
    int uploaded = 0;
    if (order) {
        // With an order both numbers come from the same report, so they are compared on one basis:
        // 12 shots with 9 uploaded read 9 / 12, and the twelfth upload turns that into All 12.
        const UploadCounts counts = kiosk_.app().uploads().countsOf(order->id);
        shots = counts.shots;
        uploaded = counts.uploaded;
    }
    const bool all = order && uploaded >= shots;
    taken_->setText(l10n::tr(QStringLiteral("{n} photos"), {{"n", shots}}));
    // The test for at least one shot keeps an empty session from reading All 0; it shows 0 / 0
    // instead.
    onPage_->setText(all && shots >= 1 ? l10n::tr(QStringLiteral("All {n}"), {{"n", shots}})
                                       : QStringLiteral("%1 / %2").arg(uploaded).arg(shots));
    foot_->setText(all ? l10n::tr(QStringLiteral("Every photo is on your page."))
                       : l10n::tr(QStringLiteral("The rest keep uploading after you leave.")));
    const std::chrono::milliseconds left = kiosk_.qrLeft();
    // Counted from 01:00 down to 00:01: the last second never reads 00:00.
    countdown_->setLabel(kioskClock(left + std::chrono::milliseconds{999}));
    // A step length of zero or less is replaced by one second, so the division below never has a
    // zero divisor.
    const int seconds = kiosk_.qrSeconds() > 0 ? kiosk_.qrSeconds() : 1;
    // With a step of 60 seconds and 45000 ms left the bar stands at 0.75. The clamp covers a time
    // left that is below zero or longer than the step.
    bar_->setFraction(std::clamp(double(left.count()) / (seconds * 1000.0), 0.0, 1.0));
}

void VelmoorQrScreen::_retranslate() {
    for (const auto& [shown, english] : texts_) shown->setText(l10n::tr(QString::fromUtf8(english)));
    complete_->setLabel(l10n::tr(QStringLiteral("SESSION COMPLETE")));
    done_->setLabel(l10n::tr(QStringLiteral("DONE · BACK TO START")));
    const std::optional<QString>& thanks = skinOf(this).thanks;
    thanks_->setText(thanks ? brandText(this, *thanks) : QString());
    // Both are tested: the pill exists only if there was an order at construction, and that order
    // may be gone by the time the language changes.
    if (code_ && kiosk_.order())
        code_->setLabel(l10n::tr(QStringLiteral("SESSION CODE: #{code}"), {{"code", kiosk_.order()->code}}));
    _refresh();
}

void VelmoorQrScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}
