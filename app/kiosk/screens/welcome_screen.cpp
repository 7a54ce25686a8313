/*
 * Shows the kiosk's start page with a headline, sample pictures and a PIN pad, arranged for
 * portrait or landscape. The lasting state is the typed PIN, the error and the shake animation;
 * build() makes a fresh widget tree from them and from the controller and account. A pad key
 * changes typed_ and asks for a rebuild, and the last digit starts the coroutine _submit without a
 * separate confirmation. A refusal sets the error, empties the PIN and starts the shake, which
 * moves the current dots directly and needs no rebuild for each step.
 */
#include "app/kiosk/screens/welcome_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/l10n/tr.h"
#include "app/services/booth/kiosk_account.h"
#include "app/services/output/booth_frames.h"
#include "app/ui/spinner.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kMargin = 56;
constexpr int kPanelWidth = 520;
constexpr int kPanelGap = 22;
constexpr int kLandscapeSamples = 170;
constexpr int kPortraitSamples = 300;
constexpr int kSampleGap = 18;
constexpr int kSampleBorder = 2;
// The width kept for a sample whose picture cannot be read. Its height stays that of the other
// samples, so the row does not collapse.
constexpr int kMissingSample = 60;
constexpr int kLeadWidth = 500;
constexpr int kLandscapeKey = 84;
constexpr int kPortraitKey = 100;
// The notice's width: the pad's and some.
constexpr int kLandscapeNotice = 440;
constexpr int kPortraitNotice = 540;
// Holds either the spinner or the error, so the panel keeps its height when one takes the other's
// place.
constexpr int kStatusHeight = 48;
constexpr int kSpinnerSide = 28;
constexpr int kErrorSize = 17;
constexpr int kLanguageHeight = 52;
constexpr int kLanguageLabel = 16;
constexpr int kLanguageGap = 8;
constexpr int kProblemIcon = 28;
constexpr int kProblemText = 16;
constexpr int kHintSize = 13;
constexpr qreal kHintOpacity = 0.7;
// Also the empty room on both sides of the dots in _pinPanel, so a wider swing widens the holder
// along with it.
constexpr qreal kShakeWidth = 12;
constexpr int kShakeSwings = 3;

// The built-in frame styles whose previews stand for the studio's work, with their tilt.
struct Sample {
    // _samples looks this up with BoothFrameStyle::byId and dereferences the result at once, so it
    // must be the id of an existing style.
    const char* style;
    qreal degrees;
};
// Qt turns clockwise for positive degrees, so the first picture leans to the left and the second
// to the right.
constexpr std::array<Sample, 2> kSamples = {{{"film_black", -4}, {"coquette", 3}}};

// A studio sample: the picture fitted into a square of `side` with a border in the line
// colour, turned by `degrees`. A picture that cannot be read leaves a narrow gap.
class SamplePicture : public QWidget {
public:
    SamplePicture(const QString& file, int side, qreal degrees, QWidget* parent)
        : QWidget(parent), picture_(file), degrees_(degrees) {
        if (picture_.isNull()) {
            setFixedSize(kMissingSample, side);
            return;
        }
        // The limit applies to the picture before it is turned: one of 600 x 900 with a side of
        // 170 becomes about 113 x 170.
        face_ = QSizeF(picture_.size()).scaled(side, side, Qt::KeepAspectRatio);
        // The widget takes the bounding box of the turned picture, so its corners are not cut off,
        // plus 2 pixels for the smoothed edges. A face of 100 x 200 at 3 degrees needs about 110 x
        // 205 and gets 112 x 207; the widget can thus be taller than side.
        setFixedSize(QTransform().rotate(degrees_).mapRect(QRectF(QPointF(), face_)).size().toSize() + QSize(2, 2));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre has to come before the rotation, so the picture turns
        // about its own middle; the face is then laid out round that origin.
        painter.translate(rect().center());
        painter.rotate(degrees_);
        const QRectF face(QPointF(-face_.width() / 2, -face_.height() / 2), face_);
        painter.drawImage(face, picture_);
        painter.setPen(QPen(StudioTheme::colors(this).line, kSampleBorder));
        painter.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its line, so the frame is drawn 1 pixel further in to keep its
        // full 2 pixels within the picture.
        painter.drawRect(face.adjusted(kSampleBorder / 2.0, kSampleBorder / 2.0, -kSampleBorder / 2.0,
                                       -kSampleBorder / 2.0));
    }

private:
    QImage picture_;
    qreal degrees_;
    // The size of the picture before turning. It is left unset when the picture could not be read,
    // and paintEvent returns before using it.
    QSizeF face_;
};

// The PIN panel's ground across the width of a portrait window.
class PanelGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), StudioTheme::colors(this).panel); }
};

// Plain text is set explicitly, since a label otherwise guesses the format and could treat angle
// brackets in a message as markup.
QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent, const QColor& color) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, style, color);
    return label;
}

QLabel* styledLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    return styledLabel(text, style, parent, style.color);
}

}  // namespace

WelcomeScreen::WelcomeScreen(KioskController& kiosk, KioskAccount& account, std::function<void()> staff,
                             QWidget* parent)
    : KioskScreen(parent), kiosk_(kiosk), account_(account), staff_(std::move(staff)) {
    setObjectName(QStringLiteral("kiosk-welcome"));
    shake_.setStartValue(0.0);
    shake_.setEndValue(1.0);
    shake_.setDuration(shakeMs);
    // Connected once to the screen and not to the dots, because every build replaces the dots
    // while the animation lives on.
    connect(&shake_, &QVariantAnimation::valueChanged, this, &WelcomeScreen::_placeDots);
    connect(&kiosk_, &KioskController::changed, this, &WelcomeScreen::rebuildSoon);
    connect(&account_, &KioskAccount::changed, this, &WelcomeScreen::rebuildSoon);
    // Runs last, when the members that build() reads are set; later changes go through
    // rebuildSoon.
    rebuild();
}

// Three swings that fade to nothing, for a progress from 0 to 1. At 5/12 the sine is 1 and 7/12 of
// the width is left, so the offset is 7; at 1/4 it is -9, and at 0 and 1 it is 0. The result never
// exceeds the shake width on either side.
qreal WelcomeScreen::shakeOffset(qreal progress) {
    return std::sin(2 * kShakeSwings * std::numbers::pi * progress) * kShakeWidth * (1 - progress);
}

// Makes the whole arrangement anew, so nothing that must last may be kept in its widgets. The grid
// has a single cell, shared by the page and the staff hint on top of it.
QWidget* WelcomeScreen::build(bool portrait) {
    auto* arrangement = new QWidget(this);
    auto* stack = new QGridLayout(arrangement);
    stack->setContentsMargins(0, 0, 0, 0);

    auto* intro = new QWidget(arrangement);
    auto* column = new QVBoxLayout(intro);
    column->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin);
    column->setSpacing(0);
    column->addWidget(_topRow());
    column->addStretch(1);
    column->addWidget(_headline(portrait));
    column->addStretch(1);
    column->addWidget(_samples(portrait ? kPortraitSamples : kLandscapeSamples));

    QWidget* panel = _pinPanel(portrait);
    auto* main = new QBoxLayout(portrait ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    main->setSpacing(0);
    if (portrait) {
        // The stretches 5 and 6 divide a portrait window's height: with 1100 pixels, and if the
        // contents allow it, the intro gets 500 and the PIN panel 600. In landscape the panel has
        // a set width and the intro takes the rest.
        main->addWidget(intro, 5);
        auto* ground = new PanelGround(arrangement);
        auto* groundBox = new QVBoxLayout(ground);
        groundBox->setContentsMargins(0, 0, 0, 0);
        groundBox->addWidget(panel);
        main->addWidget(ground, 6);
    } else {
        main->addWidget(intro, 1);
        main->addWidget(new KioskSidePanel(kPanelWidth, panel, arrangement));
    }
    stack->addLayout(main, 0, 0);

    const StudioColors& colors = StudioTheme::colors(this);
    TextStyle hintStyle = KioskType::small(this);
    hintStyle.size = kHintSize;
    QColor hintColor = colors.textMuted;
    hintColor.setAlphaF(kHintOpacity);
    auto* hint = styledLabel(l10n::tr(QStringLiteral("Staff: press Esc or hold the logo for settings")), hintStyle,
                             arrangement, hintColor);
    hint->setObjectName(QStringLiteral("kiosk-staff-hint"));
    hint->setContentsMargins(0, 0, 24, 16);
    // The hint lies over the corner of the PIN panel, so presses on it have to pass through to
    // what is beneath.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placed in the same cell as the page. It is created after the page's widgets, which puts it
    // above them.
    stack->addWidget(hint, 0, 0, Qt::AlignRight | Qt::AlignBottom);
    return arrangement;
}

QWidget* WelcomeScreen::_topRow() {
    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kLanguageGap);
    // staff_ is copied and not moved, because every rebuild makes a new logo that needs it again.
    auto* logo = new KioskLogo(staff_, top);
    logo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(logo, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(_languageButton(AppLanguage::vi, QStringLiteral("Tiếng Việt")));
    row->addWidget(_languageButton(AppLanguage::en, QStringLiteral("English")));
    return top;
}

QWidget* WelcomeScreen::_languageButton(AppLanguage language, const QString& label) {
    // True when both sides agree: with Vietnamese set, the vi button gives true == true and the en
    // button false == true; with English set, en gives false == false and is the current one.
    const bool current = (language == AppLanguage::vi) == Language::instance().isVietnamese();
    const StudioColors& colors = StudioTheme::colors(this);
    auto* button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("kiosk-lang-") +
                          (language == AppLanguage::vi ? QStringLiteral("vi") : QStringLiteral("en")));
    button->setAccessibleName(label);
    button->setCheckable(true);
    button->setChecked(current);
    // The button can be reached with Tab but takes no focus from a click, so the focus ring does
    // not appear after a touch.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(kLanguageHeight);
    // The ring is always drawn, in the fill's colour till focus comes, so nothing moves.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %3;"
                                         " border-radius: 8px; padding: 0 20px; font-size: %4px; font-weight: 600; }"
                                         "QPushButton:focus { border-color: %5; }")
                              .arg(current ? colors.accent.name() : colors.surface.name(),
                                   current ? colors.onAccent.name() : colors.text.name(),
                                   current ? colors.accent.name() : colors.line.name())
                              .arg(kLanguageLabel)
                              .arg(current ? colors.text.name() : colors.accent.name()));
    // A click flips a checkable button by itself, so the state has to be put back first. The
    // controller is asked only for a language other than the one in use when the button was built.
    connect(button, &QPushButton::clicked, this, [this, button, language, current] {
        // The current language's button stays as it is.
        button->setChecked(current);
        if (!current) kiosk_.setLanguage(language);
    });
    return button;
}

QWidget* WelcomeScreen::_headline(bool portrait) {
    auto* headline = new QWidget(this);
    auto* column = new QVBoxLayout(headline);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto* title = styledLabel(l10n::tr(QStringLiteral("Shoot it yourself,")) + QLatin1Char('\n') +
                                  l10n::tr(QStringLiteral("take your photos home.")),
                              KioskType::display(this), headline);
    // The portrait window holds each line whole; beside the PIN panel they wrap.
    title->setWordWrap(!portrait);
    // The stretches around the headline could otherwise squeeze it when height is short; its two
    // unwrapped lines are kept whole.
    if (portrait) title->setMinimumHeight(title->sizeHint().height());
    column->addWidget(title);
    auto* lead = styledLabel(
        l10n::tr(QStringLiteral("Enter the PIN on your slip to start. No code yet? Buy a session at the counter.")),
        KioskType::body(this), headline);
    lead->setWordWrap(true);
    lead->setMaximumWidth(kLeadWidth);
    column->addWidget(lead);
    return headline;
}

QWidget* WelcomeScreen::_samples(int height) {
    auto* samples = new QWidget(this);
    auto* row = new QHBoxLayout(samples);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSampleGap);
    for (const Sample& sample : kSamples) {
        // The path is the program's frame bundle joined with the style's preview file. A file that
        // cannot be read is dealt with in SamplePicture, so no check is needed here.
        const std::filesystem::path file =
            BoothFrameFiles::program().bundle / BoothFrameStyle::byId(sample.style)->previewAsset();
        row->addWidget(new SamplePicture(QString::fromStdString(file.string()), height, sample.degrees, samples), 0,
                       Qt::AlignBottom);
    }
    row->addWidget(styledLabel(l10n::tr(QStringLiteral("Studio samples")), KioskType::small(this), samples), 0,
                   Qt::AlignBottom);
    row->addStretch(1);
    return samples;
}

// The same text is set as the frame's accessible name, so a screen reader gets the problem from
// the notice as a whole and not only from the label inside.
QWidget* WelcomeScreen::_accountProblem(const QString& problem) {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* notice = new QFrame(this);
    notice->setObjectName(QStringLiteral("kiosk-account-problem"));
    notice->setStyleSheet(QStringLiteral("#kiosk-account-problem { background: %1; border: 2px solid %2;"
                                         " border-radius: 8px; }")
                              .arg(colors.surface.name(), colors.warning.name()));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(12);
    auto* icon = new QLabel(iconText(Icon::warning), notice);
    icon->setFont(iconFont(kProblemIcon));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(colors.warning.name()));
    row->addWidget(icon, 0, Qt::AlignTop);
    TextStyle textStyle = KioskType::body(this);
    textStyle.size = kProblemText;
    auto* text = styledLabel(problem, textStyle, notice, colors.text);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    notice->setAccessibleName(problem);
    return notice;
}

QWidget* WelcomeScreen::_pinPanel(bool portrait) {
    const StudioColors& colors = StudioTheme::colors(this);
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(kMargin / 2, kMargin / 2, kMargin / 2, kMargin / 2);
    column->setSpacing(kPanelGap);
    column->addStretch(1);
    // The notice is extra information: a problem with the account does not disable the pad, which
    // depends on busy() alone.
    if (const std::optional<QString> problem = account_.problem()) {
        QWidget* notice = _accountProblem(*problem);
        // The width has to be set first, because the minimum height that follows is computed from
        // notice->width().
        notice->setFixedWidth(portrait ? kPortraitNotice : kLandscapeNotice);
        // The wrapped text keeps its lines however the column shares its height out.
        notice->setMinimumHeight(notice->layout()->heightForWidth(notice->width()));
        column->addWidget(notice, 0, Qt::AlignHCenter);
    }
    auto* heading = new QWidget(panel);
    auto* headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(6);
    headingColumn->addWidget(styledLabel(l10n::tr(QStringLiteral("6-DIGIT PIN")), KioskType::label(this), heading), 0,
                             Qt::AlignHCenter);
    auto* hint = styledLabel(l10n::tr(QStringLiteral("Enter the PIN on your receipt")), KioskType::small(this), heading);
    hint->setObjectName(QStringLiteral("kiosk-pin-hint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    headingColumn->addWidget(hint);
    column->addWidget(heading);

    // The dots' holder leaves the room of the widest swing on both sides.
    auto* holder = new QWidget(panel);
    // Points to the dots of the newest build. The number of filled dots comes from typed_, so a
    // rebuild in the middle of typing loses nothing.
    dots_ = new PinDots(pinLength, holder);
    dots_->setObjectName(QStringLiteral("kiosk-pin-dots"));
    dots_->setFilled(int(typed_.size()));
    // The holder has no layout, since one would undo the shake's moves; the dots therefore need
    // their size set by hand.
    dots_->resize(dots_->sizeHint());
    holder->setFixedSize(dots_->sizeHint() + QSize(2 * int(kShakeWidth), 0));
    // Puts the new dots where a running shake has them. _submit asks for a rebuild just after
    // starting the shake, and without this line the dots would begin at the holder's left edge.
    _placeDots();
    column->addWidget(holder, 0, Qt::AlignHCenter);

    auto* pad = new PinPad({.digit = [this](const QString& digit) { _digit(digit); },
                            .clear = [this] { _clear(); },
                            .back = [this] { _back(); }},
                           portrait ? kPortraitKey : kLandscapeKey, panel);
    pad->setObjectName(QStringLiteral("kiosk-pin-pad"));
    // _digit tests busy() itself, but _clear and _back do not; for keys of the pad it is this line
    // that keeps the PIN unchanged during a lookup.
    pad->setEnabled(!kiosk_.busy());
    column->addWidget(pad, 0, Qt::AlignHCenter);

    auto* status = new QWidget(panel);
    status->setFixedHeight(kStatusHeight);
    auto* statusBox = new QVBoxLayout(status);
    statusBox->setContentsMargins(0, 0, 0, 0);
    if (kiosk_.busy()) {
        statusBox->addWidget(new Spinner(kSpinnerSide, 3, status), 0, Qt::AlignCenter);
    } else {
        TextStyle errorStyle = KioskType::body(this);
        errorStyle.size = kErrorSize;
        // Without an error the label is still made, with empty text.
        auto* error = styledLabel(error_.value_or(QString()), errorStyle, status, colors.warning);
        error->setObjectName(QStringLiteral("kiosk-pin-error"));
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        statusBox->addWidget(error);
    }
    column->addWidget(status);
    column->addStretch(1);
    return panel;
}

void WelcomeScreen::_placeDots() {
    if (!dots_) return;
    // When the shake is not running the progress counts as 1, whose offset is 0, so the dots rest
    // at x = 12 whatever value the animation last held.
    const qreal progress = shake_.state() == QAbstractAnimation::Running ? shake_.currentValue().toReal() : 1.0;
    dots_->move(int(std::lround(kShakeWidth + shakeOffset(progress))), 0);
}

// Digits beyond pinLength, and those typed while the kiosk is busy, are dropped without a rebuild.
// The digit that completes the PIN sends it at once.
void WelcomeScreen::_digit(const QString& digit) {
    if (typed_.size() >= pinLength || kiosk_.busy()) return;
    typed_ += digit;
    // Must come before the submit: the coroutine starts running inside the call, and an answer
    // that comes without a wait would set error_ before _submit returns.
    error_.reset();
    if (typed_.size() == pinLength) {
        // Letting the task object go does not cancel the lookup, as a QCoro coroutine runs on
        // without it.
        auto submitting = _submit(typed_);
        (void)submitting;
    }
    rebuildSoon();
}

// Clearing and stepping back leave error_ alone, so the reason for a refusal stays readable until
// the next digit.
void WelcomeScreen::_clear() {
    typed_.clear();
    rebuildSoon();
}

void WelcomeScreen::_back() {
    if (typed_.isEmpty()) return;
    typed_.chop(1);
    rebuildSoon();
}

// Takes the PIN by value, so the coroutine owns its copy and later changes to typed_ cannot reach
// it during the wait.
QCoro::Task<> WelcomeScreen::_submit(QString pin) {
    // A plain this could dangle after the wait, so the guarded pointer is tested before any member
    // is used.
    const QPointer<WelcomeScreen> self(this);
    const std::optional<QString> refused = co_await kiosk_.enterPin(std::move(pin));
    // Gone with the step, or staff moved the kiosk on: the answer is not shown.
    if (!self || !refused) co_return;
    error_ = *refused;
    typed_.clear();
    // start() has no effect on a running animation, so the stop makes each refusal shake from the
    // beginning.
    shake_.stop();
    shake_.start();
    rebuildSoon();
}
