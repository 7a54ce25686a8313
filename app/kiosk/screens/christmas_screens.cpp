/*
 * Runs two kiosk screens: the keypad that takes a six-digit session code, and the page with the QR
 * code and the upload figures. Both give a content widget to a backdrop that fills the screen,
 * rewrite their texts in refresh() from the controller's state and place their parts by hand in
 * resizeEvent(). On the welcome screen a key changes the typed code and calls refresh(); a full
 * code goes to the controller in a coroutine, and a refusal returns as an error line and a shake.
 * On the QR screen _build() makes the parts tied to a language and has to run before refresh()
 * fills their labels.
 */
#include "app/kiosk/screens/christmas_screens.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QStyleHints>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_studio.h"
#include "app/kiosk/screens/christmas_art.h"
#include "app/kiosk/screens/christmas_snow.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/kiosk_photos.h"
#include "app/kiosk/screens/qr_code.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/booth/upload_report.h"
#include "app/services/settings/language.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/icon_font.h"

namespace {

using namespace XmasColors;

const QColor kAmber(0xE0, 0x9A, 0x2B);
constexpr int kKeySide = 64;
constexpr int kOrnament = 46;
// The width is six ornaments at a pitch of 62: 5 * 62 + 46 = 356. The lowest ornament starts at y
// = 20 and is 63 high, so it ends at 83, inside the 104.
constexpr QSize kGarland{356, 104};
// Distance from the right edge kept by the language switch and the footer line, so the two end on
// the same vertical.
constexpr int kCornerInset = 44;

// Runs `held` when the widget is held down as long as the platform's long press.
class HoldWatcher : public QObject {
public:
    // The watcher is a child of the widget it watches and goes away with it, so callers can create
    // it and keep no pointer.
    HoldWatcher(QWidget* watched, std::function<void()> held) : QObject(watched), held_(std::move(held)) {
        hold_.setSingleShot(true);
        connect(&hold_, &QTimer::timeout, this, [this] {
            if (held_) held_();
        });
        watched->installEventFilter(this);
    }

protected:
    // Starts the timer on a press and stops it on release, so a short tap never reaches the
    // callback. Hiding stops it too, since a screen that goes away mid-press may not see the
    // release. Moving the finger does not cancel the hold. Returning false lets the watched widget
    // handle its events as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress: hold_.start(QGuiApplication::styleHints()->mousePressAndHoldInterval()); break;
        case QEvent::MouseButtonRelease:
        case QEvent::Hide: hold_.stop(); break;
        default: break;
        }
        return false;
    }

private:
    std::function<void()> held_;
    QTimer hold_;
};

// A round key of the welcome keypad.
class XmasKey : public QPushButton {
public:
    XmasKey(const QString& name, std::optional<Icon> icon, QWidget* parent) : QPushButton(parent), icon_(icon) {
        // ChristmasWelcomeScreen::refresh() recognises the clear and back keys by these names, so
        // a changed name would leave them without their translated texts.
        setObjectName(QStringLiteral("pin-") + name);
        // The theme's button sheet sets heights of its own; the keys stay round.
        setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; padding: 0; }").arg(kKeySide));
        setFixedSize(kKeySide, kKeySide);
        // A press does not take the focus, so the gold ring marks the key reached with Tab and
        // does not linger on the last one touched.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(XmasShades::beigeRim, 1.5));
        painter.setBrush(isDown() ? XmasShades::beigeRim : XmasShades::beige);
        painter.drawEllipse(face);
        painter.setPen(isEnabled() ? pine : XmasShades::muted);
        if (icon_) {
            painter.setFont(iconFont(24));
            painter.drawText(face, Qt::AlignCenter, iconText(*icon_));
        } else {
            // A single character is a digit and gets the large serif. Longer text, the translated
            // "Clear", is set in small caps to fit the 60 unit face.
            const TextStyle style = text().size() == 1 ? Xmas::serif(26) : Xmas::caps(12);
            painter.setFont(style.font);
            painter.drawText(face, Qt::AlignCenter, text());
        }
        if (hasFocus()) {
            painter.setPen(QPen(gold, 3));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(face.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }

private:
    std::optional<Icon> icon_;
};

// The gift tag of the welcome screen.
class GiftTag : public QWidget {
public:
    using QWidget::QWidget;
    // Height of the strap above the tag's body. The body, the punched hole and the top margin of
    // the welcome panel are all offset by it, so they move together; at 0 the body fills the whole
    // widget.
    static constexpr int hanger = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF body(0, hanger, width(), height() - hanger);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red);
        painter.drawRect(QRectF(width() / 2.0 - 7, 0, 14, hanger + 18));
        painter.save();
        // The outline is made for a box at the origin, so the painter is moved to the body. The
        // restore afterwards matters because the hole is given in widget coordinates again.
        painter.translate(body.topLeft());
        painter.setBrush(cream);
        painter.drawPath(xmasTagOutline(body.size()));
        painter.restore();
        painter.setBrush(pine);
        painter.drawEllipse(QPointF(width() / 2.0, hanger + 18), 7, 7);
    }
};

// The Santa hat on the headline's corner, tilted 16° anticlockwise.
class TiltedHat : public QWidget {
public:
    explicit TiltedHat(QWidget* parent) : QWidget(parent) {
        setFixedSize(120, 110);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the origin to the widget's centre so the hat turns about its own middle. Turned by
        // 16 degrees, the 96 by 77 box reaches about 57 sideways and 51 up or down, which stays
        // inside the half size of 60 by 55.
        painter.translate(60, 55);
        painter.rotate(-16);
        paintHat(painter, QRectF(-48, -38, 96, 77));
    }
};

// The cream card of the QR screen, drawn turned by 3° anticlockwise behind what it holds.
class QrCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving to the centre, turning and moving back makes the card turn about its middle
        // rather than its top left corner. The bow is drawn in the same turned frame and tilts
        // along, while the child widgets on the card stay upright.
        painter.translate(rect().center());
        painter.rotate(-3);
        painter.translate(-rect().center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(cream);
        painter.drawRoundedRect(QRectF(rect()).adjusted(12, 12, -12, -12), 24, 24);
        paintBow(painter, QRectF(width() / 2.0 - 42, 4, 84, 54));
    }
};


}  // namespace

// --- Welcome -----------------------------------------------------------------------------

// One box of the code garland: a red bauble with its digit, the active box waiting for the
// next digit, or an empty dashed ring.
class ChristmasOrnament : public QWidget {
public:
    // The order has to match the names array in show(), which is indexed by the value.
    enum class Face { filled, active, empty };

    explicit ChristmasOrnament(QWidget* parent) : QWidget(parent) {
        // A thread of 10 plus a bauble 1.15 times as high as it is wide: 46 * 1.15 = 52.9, rounded
        // up to 53, gives 63. Rounding down would clip the lower edge.
        setFixedSize(kOrnament, 10 + int(std::ceil(kOrnament * 1.15)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Hides QWidget::show() for calls through this type; visibility follows the parent. The object
    // name carries both place and state, for instance "kiosk-pin-box-2-active", and the accessible
    // name is the digit or empty.
    void show(int index, Face face, const QString& digit) {
        face_ = face;
        digit_ = digit;
        static const char* const names[] = {"filled", "active", "empty"};
        setObjectName(QStringLiteral("kiosk-pin-box-%1-%2").arg(index).arg(QLatin1String(names[int(face)])));
        setAccessibleName(digit);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal middle = width() / 2.0;
        painter.fillRect(QRectF(middle - 0.75, 0, 1.5, 10), gold);
        if (face_ == Face::filled) {
            Bauble::paint(painter, QPointF(middle - kOrnament / 2.0, 10), kOrnament, red);
            // The digit is centred on the ball alone, below the cap, which takes 0.15 of the
            // diameter: 10 + 6.9 = 16.9. The other faces start their ball at 17, so a box does not
            // jump when it is filled.
            const QRectF ball(middle - kOrnament / 2.0, 10 + kOrnament * 0.15, kOrnament, kOrnament);
            painter.setPen(cream);
            painter.setFont(Xmas::serif(24).font);
            painter.drawText(ball, Qt::AlignCenter, digit_);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRoundedRect(QRectF(middle - 7, 10, 14, 7), 2, 2);
        const QRectF ball(middle - kOrnament / 2.0, 17, kOrnament, kOrnament);
        if (face_ == Face::empty) {
            paintDashedRing(painter, ball);
            return;
        }
        painter.setPen(QPen(pine, 2.5));
        painter.setBrush(cream);
        // Inset by half the pen width, so the 2.5 wide rim stays within the ball's box and is not
        // cut off at the widget's edge.
        painter.drawEllipse(ball.adjusted(1.25, 1.25, -1.25, -1.25));
        // An upright stroke, 2 by 20, in the middle of the ball serves as the text cursor.
        painter.fillRect(QRectF(ball.center().x() - 1, ball.center().y() - 10, 2, 20), pine);
    }

private:
    Face face_ = Face::empty;
    QString digit_;
};

// The typed code as six ornaments hanging from a sagging wire.
class ChristmasGarland : public QWidget {
public:
    explicit ChristmasGarland(QWidget* parent) : QWidget(parent) {
        setFixedSize(kGarland);
        for (int i = 0; i < 6; ++i) ornaments_.push_back(new ChristmasOrnament(this));
        setShift(0);
    }

    // With "482" typed, boxes 0 to 2 are filled, box 3 is active and 4 and 5 are empty. With six
    // digits, or while busy, no box is active, since no further digit is taken.
    void show(const QString& typed, bool busy) {
        for (int i = 0; i < 6; ++i) {
            const auto face = i < typed.size()               ? ChristmasOrnament::Face::filled
                              : i == typed.size() && !busy ? ChristmasOrnament::Face::active
                                                             : ChristmasOrnament::Face::empty;
            ornaments_[std::size_t(i)]->show(i, face, i < typed.size() ? typed.mid(i, 1) : QString());
        }
    }

    // Moves the ornaments sideways by `dx` units; the wire stays.
    void setShift(qreal dx) {
        // The ornament's centre, 23 in from its left edge, is turned into a fraction of the width,
        // and the parabola 72x(1 - x) + 3 gives the drop: 7, 16, 20, 20, 16, 7 from left to right.
        // The shift is left out of the fraction, so a shake moves the ornaments sideways without
        // lifting them.
        for (int i = 0; i < 6; ++i) {
            const qreal x = (62.0 * i + 23) / kGarland.width();
            ornaments_[std::size_t(i)]->move(int(std::lround(62.0 * i + dx)), int(std::lround(72 * x * (1 - x) + 3)));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintGarlandWire(painter, rect());
    }

private:
    std::vector<ChristmasOrnament*> ornaments_;
};

ChristmasWelcomeScreen::ChristmasWelcomeScreen(KioskController& kiosk, std::function<void()> staff, const KioskSeams& seams,
                                               QWidget* parent)
    : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-welcome"));
    content_ = new QWidget;
    // The backdrop becomes the parent of the content widget; resizeEvent() reaches it through that
    // link. The parts created on the content have no layout there and get their places in
    // resizeEvent().
    auto* backdrop = new ChristmasBackdrop(content_, true, seams, this);
    backdrop->setObjectName(QStringLiteral("kiosk-backdrop"));

    status_ = new QWidget(content_);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    auto* dot = new QWidget(status_);
    dot->setObjectName(QStringLiteral("kiosk-status-dot"));
    dot->setFixedSize(7, 7);
    statusRow->addWidget(dot);
    statusText_ = Xmas::label(QString(), Xmas::caps(12, cream), status_);
    statusRow->addWidget(statusText_);
    lang_ = new XmasLang(kiosk_, content_);

    headline_ = new QWidget(content_);
    headline_->setObjectName(QStringLiteral("kiosk-logo"));
    headline_->setFixedWidth(520);
    // Holding the headline down runs the staff callback; nothing on the screen hints at it.
    new HoldWatcher(headline_, std::move(staff));
    auto* headColumn = new QVBoxLayout(headline_);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(18);
    auto* merry = Xmas::label(Xmas::headline, Xmas::script(104, cream, 0.9), headline_);
    merry->setContentsMargins(0, 40, 0, 0);
    headColumn->addWidget(merry);
    // Over the headline's corner and beyond it, so a sibling of the block.
    hat_ = new TiltedHat(content_);
    tagline_ = Xmas::label(QString(), Xmas::sans(20, cream), headline_);
    tagline_->setWordWrap(true);
    headColumn->addWidget(tagline_);
    auto* rule = new QWidget(headline_);
    rule->setFixedSize(56, 2);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(gold.name()));
    headColumn->addWidget(rule);
    studio_ = Xmas::label(QString(), Xmas::caps(13, gold), headline_);
    headColumn->addWidget(studio_);

    tag_ = new GiftTag;
    tag_->setFixedWidth(420);
    auto* panel = new QVBoxLayout(tag_);
    panel->setContentsMargins(32, GiftTag::hanger + 36, 32, 18);
    panel->setSpacing(6);
    title_ = Xmas::label(QString(), Xmas::serif(30), tag_);
    hint_ = Xmas::label(QString(), Xmas::sans(15, XmasShades::muted), tag_);
    hint_->setObjectName(QStringLiteral("kiosk-pin-hint"));
    for (QLabel* line : {title_, hint_}) {
        line->setAlignment(Qt::AlignCenter);
        panel->addWidget(line);
    }
    problem_ = new QFrame(tag_);
    problem_->setObjectName(QStringLiteral("kiosk-account-problem"));
    // The selector names this one frame, so the amber border does not spread to the labels inside
    // it.
    problem_->setStyleSheet(QStringLiteral("#kiosk-account-problem { background: white; border: 2px solid %1; border-radius: 12px; }")
                                .arg(kAmber.name()));
    auto* problemRow = new QHBoxLayout(problem_);
    problemRow->setContentsMargins(12, 8, 12, 8);
    auto* warning = new QLabel(iconText(Icon::warning), problem_);
    warning->setFont(iconFont(22));
    warning->setStyleSheet(QStringLiteral("color: %1; border: none;").arg(kAmber.name()));
    problemRow->addWidget(warning, 0, Qt::AlignTop);
    problemText_ = Xmas::label(QString(), Xmas::sans(14, pine, 1.3), problem_);
    problemText_->setWordWrap(true);
    problemText_->setStyleSheet(QStringLiteral("border: none;"));
    problemRow->addWidget(problemText_, 1);
    panel->addWidget(problem_);
    garland_ = new ChristmasGarland(tag_);
    panel->addWidget(garland_, 0, Qt::AlignHCenter);

    auto* keypad = new QGridLayout;
    keypad->setHorizontalSpacing(18);
    keypad->setVerticalSpacing(6);
    // Runs to 10 so that zero comes last: 10 % 10 gives the text "0", placed in row 3, column 1,
    // between clear and back. Digit 5 lands in row 4 / 3 = 1, column 4 % 3 = 1.
    for (int digit = 1; digit <= 10; ++digit) {
        const QString text = QString::number(digit % 10);
        auto* key = new XmasKey(text, std::nullopt, tag_);
        key->setText(text);
        key->setAccessibleName(text);
        connect(key, &QPushButton::clicked, this, [this, text] { _digit(text); });
        keypad->addWidget(key, digit == 10 ? 3 : (digit - 1) / 3, digit == 10 ? 1 : (digit - 1) % 3);
        keys_.push_back(key);
    }
    auto* clear = new XmasKey(QStringLiteral("clear"), std::nullopt, tag_);
    connect(clear, &QPushButton::clicked, this, [this] { _clear(); });
    keypad->addWidget(clear, 3, 0);
    auto* back = new XmasKey(QStringLiteral("back"), Icon::backspace, tag_);
    connect(back, &QPushButton::clicked, this, [this] { _back(); });
    keypad->addWidget(back, 3, 2);
    // Clear and back join the digits in this list so that refresh() locks them along with the rest
    // while a code is being checked.
    keys_.push_back(clear);
    keys_.push_back(back);
    panel->addLayout(keypad);
    panel->setAlignment(keypad, Qt::AlignHCenter);

    // Created without a press and so disabled; refresh() gives it one once six digits are there.
    start_ = new XmasPill(QString(), nullptr, {.icon = Icon::arrowForward, .height = 58, .snowy = true}, tag_);
    start_->setObjectName(QStringLiteral("kiosk-pin-start"));
    panel->addSpacing(4);
    panel->addWidget(start_);
    line_ = Xmas::label(QString(), Xmas::sans(14, XmasShades::muted), tag_);
    line_->setAlignment(Qt::AlignCenter);
    line_->setWordWrap(true);
    panel->addWidget(line_);
    // From here on the tag's parent is the snow wrapper, and it is the wrapper that resizeEvent()
    // positions.
    new SnowCapped(tag_, SnowCap{0, 12, 22, 12}, content_);

    decoration_ = new QWidget(content_);
    decoration_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* tree = new GoldTree(170, decoration_);
    tree->move(0, 0);
    const std::array<std::pair<QColor, QColor>, 3> presents{{{red, gold}, {gold, red}, {holly, gold}}};
    int x = tree->width() + 8;
    for (const auto& [box, ribbon] : presents) {
        // The first present, recognised by its starting x, is 70 in size and the other two 54.
        // Subtracting each one's height from 170 stands them on the same ground line as the tree.
        auto* present = new Present(x == tree->width() + 8 ? 70 : 54, box, ribbon, decoration_);
        present->move(x, 170 - present->height());
        x += present->width() + 6;
    }
    decoration_->resize(x, 170);

    footer_ = new QLabel(content_);
    footer_->setObjectName(QStringLiteral("kiosk-powered-by"));
    footer_->setTextFormat(Qt::RichText);
    footer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    footer_->setFont(Xmas::caps(10).font);
    // The colour is written with its alpha because name() without a format would drop it and the
    // line would appear at full strength.
    footer_->setText(QStringLiteral("<span style='color: %1'>POWERED BY <b style='font-weight: 900'>ORVELA</b></span>")
                         .arg(xmasFaded(cream, 0.7).name(QColor::HexArgb)));

    refresh();
}

ChristmasWelcomeScreen::~ChristmasWelcomeScreen() = default;

// Redraws the whole state from the typed code, the error and the controller, so the input methods
// change a field and call this. It can be called at any time after construction. An account
// problem changes the status and shows its notice, but does not lock the keys.
void ChristmasWelcomeScreen::refresh() {
    const std::optional<QString> problem = kiosk_.app().account().problem();
    const bool busy = kiosk_.busy();
    statusText_->setText((problem ? l10n::tr(QStringLiteral("Not ready")) : l10n::tr(QStringLiteral("Ready to shoot"))).toUpper());
    status_->findChild<QWidget*>(QStringLiteral("kiosk-status-dot"))
        ->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg((problem ? gold : leaf).name()));
    lang_->refresh();
    tagline_->setText(l10n::tr(QStringLiteral("Take a set of Christmas photos and get them right on your phone.")));
    studio_->setText((KioskStudio::of(this) + QStringLiteral(" · SELFBOOTH")).toUpper());
    title_->setText(l10n::tr(QStringLiteral("Enter your session code")));
    hint_->setText(l10n::tr(QStringLiteral("The 6-digit code on your slip")));
    problem_->setVisible(problem.has_value());
    problemText_->setText(problem.value_or(QString()));
    garland_->show(typed_, busy);
    for (QPushButton* key : keys_) {
        key->setEnabled(!busy);
        if (key->objectName() == QLatin1String("pin-clear")) {
            key->setText(l10n::tr(QStringLiteral("Clear")).toUpper());
            key->setAccessibleName(l10n::tr(QStringLiteral("Clear")));
        } else if (key->objectName() == QLatin1String("pin-back")) {
            key->setAccessibleName(l10n::tr(QStringLiteral("Delete")));
        }
    }
    start_->setLabel(l10n::tr(QStringLiteral("Start shooting")));
    // An empty function disables the pill. So a code can be submitted with exactly six digits and
    // no check running, which also stops a second submit during the first.
    start_->setPress(typed_.size() == 6 && !busy ? std::function<void()>([this] { _submit(); }) : nullptr);
    start_->setBusy(busy);
    if (error_) {
        // The same label serves as hint and as error line, so each branch sets name, text and
        // style in full; otherwise the red style would stay after the error is gone.
        line_->setObjectName(QStringLiteral("kiosk-pin-error"));
        line_->setText(*error_);
        applyTextStyle(line_, Xmas::sans(14, red, 1.4, 700), red);
    } else {
        line_->setObjectName(QString());
        line_->setText(l10n::tr(QStringLiteral("No code yet? Get one at the checkout counter.")));
        applyTextStyle(line_, Xmas::sans(14, XmasShades::muted), XmasShades::muted);
    }
    // New texts and the problem notice change the sizes of the parts, so they are placed again.
    // The handler ignores its event, which is why null will do.
    resizeEvent(nullptr);
}

void ChristmasWelcomeScreen::resizeEvent(QResizeEvent*) {
    QWidget* backdrop = content_->parentWidget();
    backdrop->setGeometry(rect());
    const int w = width();
    const int h = height();
    // Each part is sized before it is moved, since those on the right and at the bottom are placed
    // from their own width or height.
    status_->adjustSize();
    status_->move(70, 30);
    lang_->adjustSize();
    lang_->move(w - kCornerInset - lang_->width(), 24);
    headline_->adjustSize();
    headline_->move(70, 64);
    hat_->move(headline_->pos() - QPoint(44, 26));
    hat_->raise();
    QWidget* capped = tag_->parentWidget();
    // The height is measured anew because the problem notice and wrapped lines change it; the
    // wrapper then takes the same size. On a screen 1280 wide the tag starts at 1280 - 220 - 420 =
    // 640, clear of the headline, which ends at 70 + 520 = 590.
    tag_->resize(420, tag_->sizeHint().height());
    capped->resize(tag_->size());
    capped->move(w - 220 - 420, 60);
    decoration_->move(70, h - decoration_->height() - 24);
    footer_->adjustSize();
    footer_->move(w - kCornerInset - footer_->width(), h - 16 - footer_->height());
}

// A seventh digit, or one that arrives during a check, is dropped. The first digit of a new
// attempt takes the last refusal off the screen.
void ChristmasWelcomeScreen::_digit(const QString& digit) {
    if (typed_.size() >= 6 || kiosk_.busy()) return;
    typed_ += digit;
    error_.reset();
    refresh();
}

// Leaves the error alone, so a refusal stays readable until the next digit.
void ChristmasWelcomeScreen::_clear() {
    typed_.clear();
    refresh();
}

void ChristmasWelcomeScreen::_back() {
    if (typed_.isEmpty()) return;
    typed_.chop(1);
    refresh();
}

// The coroutine may still be waiting when this method has returned and the lambda object is gone.
// It therefore takes what it needs as parameters, which live in the coroutine's own frame, instead
// of captures. The code is a copy, and the controller is a reference that has to outlive the wait.
void ChristmasWelcomeScreen::_submit() {
    // The answer comes back to the screen only while it is shown.
    auto submitting = [](QPointer<ChristmasWelcomeScreen> self, KioskController& kiosk, QString code) -> QCoro::Task<> {
        const std::optional<QString> refused = co_await kiosk.enterPin(code);
        // The screen may have been destroyed during the wait, in which case the guarded pointer is
        // null; this has to be tested before any member is touched. Without a refusal there is
        // nothing to do here.
        if (!self || !refused) co_return;
        self->error_ = *refused;
        // Empties the garland so the next attempt starts at the first box.
        self->typed_.clear();
        self->refresh();
        if (!self->shake_) {
            self->shake_ = new QVariantAnimation(self);
            self->shake_->setDuration(420);
            self->shake_->setStartValue(0.0);
            self->shake_->setEndValue(1.0);
            // The animation is created at the first refusal and kept for later ones, so this
            // connection is made once and does not pile up.
            connect(self->shake_, &QVariantAnimation::valueChanged, self, [garland = self->garland_](const QVariant& value) {
                const qreal v = value.toReal();
                // Three full swings that die away: at v = 1/12 the shift is 12 * 11/12 = 11 to the
                // right, at v = 1/4 it is 9 to the left. At v = 1 it is 0, so the ornaments end
                // where they belong.
                garland->setShift(std::sin(6 * M_PI * v) * 12 * (1 - v));
            });
        }
        // Stopping first makes a refusal that comes during a running shake start it again from the
        // beginning.
        self->shake_->stop();
        self->shake_->start();
    }(this, kiosk_, typed_);
    (void)submitting;
}

// --- QR ----------------------------------------------------------------------------------

namespace {

// One of the last shots as an instant photo: the file decoded once, small, cropped to cover.
Polaroid* shotPolaroid(const PhotoPtr& shot, qreal angle, QWidget* parent) {
    QImageReader reader(QString::fromStdString(shot->path().string()));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Asking for the small size before reading spares holding the full picture: 6000 by 4000
    // becomes 360 by 240. The size is the one before the stored rotation is applied, which does no
    // harm as the target is square. If the format cannot tell its size, the picture is read in
    // full.
    if (full.isValid()) reader.setScaledSize(full.scaled(240, 240, Qt::KeepAspectRatioByExpanding));
    const QImage picture = reader.read();
    // The lambda keeps its own image, which shares its pixels, so repainting does not go back to
    // the file. An unreadable file leaves a null image and is drawn as a plain beige box.
    PolaroidArt art{.photo = [picture](QPainter& painter, const QRectF& box) {
                        if (picture.isNull()) {
                            painter.fillRect(box, XmasShades::beigeRim);
                            return;
                        }
                        const FittedPicture fitted = fitPicture(picture.size(), box, KioskFit::cover);
                        painter.drawImage(fitted.target, picture, fitted.source);
                    },
                    .width = 112,
                    .angle = qDegreesToRadians(angle)};
    auto* polaroid = new Polaroid(std::move(art), parent);
    polaroid->setObjectName(QStringLiteral("kiosk-qr-shot"));
    polaroid->setProperty("photoPath", QString::fromStdString(shot->path().string()));
    polaroid->setAttribute(Qt::WA_TransparentForMouseEvents);
    return polaroid;
}

// The order page's code in pine green on the card's cream.
class XmasQrCode : public QrCode {
public:
    XmasQrCode(const QString& address, QWidget* parent) : QrCode(address, 270, parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Without a module matrix there is nothing to draw, and the card shows through.
        if (!modules()) return;
        QPainter painter(this);
        paintQrCode(painter, rect(), *modules(), pine, cream);
    }
};

// A numbered step of the QR screen's column.
QWidget* qrStep(int number, const QString& title, const QString& line, QWidget* parent) {
    auto* step = new QWidget(parent);
    auto* row = new QHBoxLayout(step);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto* figure = Xmas::label(QString::number(number), Xmas::serif(18, pine), step);
    figure->setAlignment(Qt::AlignCenter);
    // Aligned to the top so that the number stays beside the title when the line below wraps.
    row->addWidget(new Bauble(40, gold, figure, step), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Xmas::label(title, Xmas::sans(18, cream, 1.3, 700), step));
    auto* dim = Xmas::label(line, Xmas::sans(15, xmasFaded(cream, 0.7)), step);
    dim->setWordWrap(true);
    texts->addWidget(dim);
    row->addLayout(texts, 1);
    return step;
}

}  // namespace

ChristmasQrScreen::ChristmasQrScreen(KioskController& kiosk, std::function<void()> staff, const KioskSeams& seams,
                                     QWidget* parent)
    : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-qr"));
    content_ = new QWidget;
    new ChristmasBackdrop(content_, false, seams, this);

    studio_ = Xmas::label(QString(), Xmas::caps(13, gold), content_);
    studio_->setObjectName(QStringLiteral("kiosk-logo"));
    // The hold watcher needs the presses to arrive at this label, so passing them through is
    // switched off explicitly.
    studio_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    new HoldWatcher(studio_, std::move(staff));
    lang_ = new XmasLang(kiosk_, content_);
    // Keeps the upload figures current while photos are still on their way. With the screen as
    // receiver, the connection ends when the screen is destroyed.
    connect(&kiosk_.app().uploads(), &UploadReport::changed, this, &ChristmasQrScreen::refresh);
    _build();
    refresh();
}

// Throws away the previous card, column and shots and makes them anew. Until the lines below have
// reassigned them, the label and button pointers into the old parts are stale, so refresh() must
// not run in between.
void ChristmasQrScreen::_build() {
    // Deleting the snow wrapper deletes the card inside it. The test is needed because the first
    // call has no card to ask for its parent; the two deletes after it accept null.
    if (card_) delete card_->parentWidget();
    delete column_;
    delete shots_;
    builtVietnamese_ = Language::instance().isVietnamese();

    card_ = new QrCard;
    card_->setFixedWidth(380);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(40, 70, 40, 40);
    cardColumn->setSpacing(12);
    const std::optional<OnlineOrder>& order = kiosk_.order();
    // Without an order, or with one that has no address, the card goes up without a QR code.
    if (order && !order->orderUrl.isEmpty()) {
        auto* code = new XmasQrCode(order->orderUrl, card_);
        code->setObjectName(QStringLiteral("kiosk-online-qr"));
        cardColumn->addWidget(code, 0, Qt::AlignHCenter);
    }
    auto* scan = Xmas::label(l10n::tr(QStringLiteral("Scan to get your photos")), Xmas::serif(24, red, 1.1, 700), card_);
    scan->setAlignment(Qt::AlignCenter);
    scan->setWordWrap(true);
    cardColumn->addWidget(scan);
    if (order) {
        // The caption is upper-cased on its own, so the code is shown exactly as the order holds
        // it.
        auto* line = Xmas::label((l10n::tr(QStringLiteral("Session code")) + QStringLiteral(" ")).toUpper() + QStringLiteral("#") + order->code,
                                 Xmas::caps(13, pine), card_);
        line->setObjectName(QStringLiteral("kiosk-online-code"));
        line->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(line);
    }
    auto* how = Xmas::label(l10n::tr(QStringLiteral("Phone camera or Zalo")).toUpper(), Xmas::caps(11, XmasShades::muted), card_);
    how->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(how);
    new SnowCapped(card_, SnowCap{24, 21, 20, 12}, content_);

    column_ = new QWidget(content_);
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(Xmas::label(Xmas::greeting, Xmas::script(64, gold), column_));
    auto* ready = Xmas::label(l10n::tr(QStringLiteral("Your photos are ready")), Xmas::serif(52, cream), column_);
    ready->setWordWrap(true);
    column->addWidget(ready);
    column->addSpacing(8);
    column->addWidget(qrStep(1, l10n::tr(QStringLiteral("See & edit your photos")),
                             l10n::tr(QStringLiteral("Look through the album and adjust the colours on your phone")), column_));
    column->addWidget(qrStep(2, l10n::tr(QStringLiteral("Download the originals")),
                             l10n::tr(QStringLiteral("Every original file, in full quality")), column_));
    column->addWidget(qrStep(3, l10n::tr(QStringLiteral("Frame & print")),
                             l10n::tr(QStringLiteral("Pick a frame and order prints at the counter")), column_));
    column->addStretch(1);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(40);
    // Takes the member pointer by reference and stores the new value label in it; the label stays
    // empty until refresh() writes the figure.
    const auto figure = [&](const QString& name, QLabel*& value) {
        auto* box = new QVBoxLayout;
        box->setSpacing(2);
        box->addWidget(Xmas::label(name.toUpper(), Xmas::caps(11, xmasFaded(cream, 0.7)), column_));
        value = Xmas::label(QString(), Xmas::serif(30, cream), column_);
        box->addWidget(value);
        figures->addLayout(box);
    };
    figure(l10n::tr(QStringLiteral("Taken")), taken_);
    figure(l10n::tr(QStringLiteral("On your page")), uploads_);
    uploads_->setObjectName(QStringLiteral("kiosk-qr-uploads"));
    figures->addStretch(1);
    column->addLayout(figures);
    column->addSpacing(8);
    auto* doneRow = new QHBoxLayout;
    done_ = new XmasPill(l10n::tr(QStringLiteral("Done, back to the start")), [this] { kiosk_.reset(); }, {.height = 62},
                         column_);
    done_->setObjectName(QStringLiteral("kiosk-qr-done"));
    // A layout on the button itself puts the countdown at its right end, with the stretch leaving
    // the rest to the pill's own label.
    auto* doneInner = new QHBoxLayout(done_);
    doneInner->setContentsMargins(0, 8, 10, 12);
    doneInner->addStretch(1);
    clock_ = Xmas::label(QString(), Xmas::caps(14, cream), done_);
    clock_->setObjectName(QStringLiteral("kiosk-qr-countdown"));
    clock_->setAlignment(Qt::AlignCenter);
    // A minimum width keeps the chip from changing size as the digits change.
    clock_->setMinimumWidth(76);
    clock_->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 19px; padding: 0 10px;").arg(backdropDark.name(), cream.name()));
    doneInner->addWidget(clock_);
    doneRow->addWidget(done_);
    doneRow->addStretch(1);
    column->addLayout(doneRow);

    shots_ = new QWidget(content_);
    // The shots lie over the lower right of the column and were created after it, so without this
    // they would swallow presses meant for what is below.
    shots_->setAttribute(Qt::WA_TransparentForMouseEvents);
    shots_->resize(160, 150);
    _placeShots();
    // Children added to a parent that is already visible stay hidden until shown. That is the case
    // when a language change rebuilds the screen.
    for (QWidget* part : {card_->parentWidget(), column_, shots_}) part->show();
}

ChristmasQrScreen::Figures ChristmasQrScreen::figuresOf(KioskController& kiosk) {
    const std::optional<OnlineOrder>& order = kiosk.order();
    const std::optional<UploadCounts> counts =
        order ? std::optional(kiosk.app().uploads().countsOf(order->id)) : std::nullopt;
    // With no counts the session's own shots stand in and nothing is taken as uploaded: 12 shots
    // read "0 / 12".
    const int n = counts ? counts->shots : int(kiosk.shots().size());
    const int uploaded = counts ? counts->uploaded : 0;
    Figures figures;
    figures.taken = l10n::tr(QStringLiteral("{n} photos"), {{"n", n}});
    // With 12 shots, 7 uploaded gives "7 / 12" and 12 gives "All 12". The test for at least one
    // photo makes an empty session read "0 / 0" rather than "All 0".
    figures.onPage = n >= 1 && counts && uploaded >= n ? l10n::tr(QStringLiteral("All {n}"), {{"n", n}})
                                                       : QStringLiteral("%1 / %2").arg(uploaded).arg(n);
    return figures;
}

// Adding 999 ms lifts a started second to the next full one: 59,001 ms becomes 60,000. An exact
// 59,000 becomes 59,999, still 59 full seconds, and 0 stays below one second.
QString ChristmasQrScreen::clockOf(std::chrono::milliseconds left) {
    return kioskClock(left + std::chrono::milliseconds{999});
}

void ChristmasQrScreen::refresh() {
    // The card and the column hold texts of the language they were made in.
    if (Language::instance().isVietnamese() != builtVietnamese_) {
        // Has to come before the labels are written, because it replaces them. The new parts have
        // no place yet, so they are laid out at once instead of waiting for the next resize.
        _build();
        resizeEvent(nullptr);
    }
    studio_->setText((KioskStudio::of(this) + QStringLiteral(" · SELFBOOTH")).toUpper());
    lang_->refresh();
    const Figures figures = figuresOf(kiosk_);
    taken_->setText(figures.taken);
    uploads_->setText(figures.onPage);
    clock_->setText(clockOf(kiosk_.qrLeft()));
}

// Shows at most the last two shots. With five, these are indices 3 and 4: the earlier one turned
// by -8 degrees, the later one by 5, offset to (42, 8) and on top because it is created second. A
// single shot takes the earlier one's place, and with none the area stays empty.
void ChristmasQrScreen::_placeShots() {
    const std::vector<PhotoPtr> shots = kiosk_.shots();
    const std::size_t shown = std::min<std::size_t>(shots.size(), 2);
    for (std::size_t i = 0; i < shown; ++i) {
        const bool later = shown == 2 && i == 1;
        Polaroid* polaroid = shotPolaroid(shots[shots.size() - shown + i], later ? 5 : -8, shots_);
        polaroid->moveCardTo(later ? QPointF(34, -6) + QPointF(8, 14) : QPointF(8, 14));
    }
}

void ChristmasQrScreen::resizeEvent(QResizeEvent*) {
    content_->parentWidget()->setGeometry(rect());
    const int w = width();
    const int h = height();
    studio_->adjustSize();
    studio_->move(70, 30);
    lang_->adjustSize();
    lang_->move(w - kCornerInset - lang_->width(), 24);
    QWidget* capped = card_->parentWidget();
    // The height follows the content, which is shorter without a code or an order line; the
    // wrapper then takes the card's size.
    card_->resize(card_->width(), card_->sizeHint().height());
    capped->resize(card_->size());
    // Centres the card in a strip 440 wide that starts at 110: 380 wide, it sits at 110 + 30 =
    // 140.
    capped->move(110 + (440 - capped->width()) / 2, 120 - 40);
    // The column takes what is left: on a screen of 1280 by 800 it is 600 wide and 664 high.
    column_->setGeometry(620, 96, w - 60 - 620, h - 96 - 40);
    shots_->move(w - 70 - shots_->width(), h - 40 - shots_->height());
}

