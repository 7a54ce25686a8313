/*
 * Holds the parts the kiosk screens share: the switch between portrait and landscape, the side
 * panel, the PIN keypad and its dots, and the header with stages and clock. The widgets keep
 * little state of their own: key presses go out through the pad's callbacks, the dots are told
 * their count, and the header reads the controller whenever refresh runs. Colours come from the
 * theme at the widget, and the pad and header set theirs again on a palette change, their texts on
 * a language change.
 */
#include "app/kiosk/screens/kiosk_elements.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <algorithm>

#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_type.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kKeyWidth = 120;
constexpr int kKeyGap = 12;
constexpr int kDotSide = 22;
constexpr int kDotGap = 14;
constexpr int kBorder = 2;
constexpr int kClearTextSize = 20;
// Digits and the back key's glyph, as parts of the key height.
constexpr double kDigitSize = 0.4;
constexpr double kBackIconSize = 0.34;
// Taken by the empty space on the left and by the clock's column on the right, so that the equal
// stretches between them centre the stages within the row's margins.
constexpr int kHeaderSide = 260;
constexpr int kStageGap = 28;
constexpr int kStageBar = 3;
constexpr qreal kStageTextSize = 16;
constexpr qreal kClockIconSize = 20;
// Keys for translation, looked up at each refresh. Their count sizes the loops that index stages_
// and bars_, so it has to match the length of those arrays.
constexpr std::array<const char*, 2> kStages = {"Choose a style", "Shoot"};

}  // namespace

void applyTextStyle(QLabel* label, const TextStyle& style, const QColor& color) {
    QFont font = style.font;
    // A size of 0 or less keeps the font's own size; a fraction is cut off, so 16.9 gives 16.
    if (style.size > 0) font.setPixelSize(int(style.size));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A window 1080 by 1920 is portrait, as 1920 is more than 1188. One 1000 by 1050 is not, so a
// nearly square window stays landscape.
bool kioskPortrait(QSizeF size) { return size.height() > 1.1 * size.width(); }

KioskLayout::KioskLayout(Builder landscape, Builder portrait, QWidget* parent)
    : QWidget(parent), landscapeBuilder_(std::move(landscape)), portraitBuilder_(std::move(portrait)) {
    auto* box = new QStackedLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

void KioskLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool portrait = kioskPortrait(event->size());
    // portrait_ starts out false, which is also the landscape answer, so the null check is what
    // lets a first landscape resize build anything.
    if (arrangement_ && portrait == portrait_) return;
    portrait_ = portrait;
    // The old arrangement goes before the new one is built, which also takes it out of the layout.
    // A builder therefore has to return a fresh widget at each call, and pointers into the old
    // arrangement end here.
    delete arrangement_;
    arrangement_ = (portrait ? portraitBuilder_ : landscapeBuilder_)();
    layout()->addWidget(arrangement_);
}

KioskSidePanel::KioskSidePanel(int width, QWidget* content, QWidget* parent) : QWidget(parent) {
    setFixedWidth(width);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // The alignment keeps the content at its own size instead of stretching it over the column.
    box->addWidget(content, 0, Qt::AlignCenter);
}

void KioskSidePanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), StudioTheme::colors(this).panel); }

// A negative duration counts as zero and part seconds are dropped: 59,999 ms gives 00:59, and
// 3,725,000 ms is 3725 s, which gives 62:05.
QString kioskClock(std::chrono::milliseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::max(duration, {})).count();
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

PinPad::PinPad(Calls calls, int keyHeight, QWidget* parent)
    : QWidget(parent), calls_(std::move(calls)), keyHeight_(keyHeight) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kKeyGap);
    // Fills the grid row by row: index 10, the zero key, lands in row 10 / 3 = 3, column 10 % 3 =
    // 1.
    const auto place = [&](QPushButton* key, int index) { grid->addWidget(key, index / 3, index % 3); };
    for (int digit = 1; digit <= 9; ++digit) {
        const QString text = QString::number(digit);
        // The digit's text is captured by value, since the loop's variable is gone by the time the
        // key is pressed.
        place(_key(QStringLiteral("pin-") + text, text, [this, text] { calls_.digit(text); }), digit - 1);
    }
    clear_ = _key(QStringLiteral("clear"), QString(), [this] { calls_.clear(); });
    place(clear_, 9);
    place(_key(QStringLiteral("pin-0"), QStringLiteral("0"), [this] { calls_.digit(QStringLiteral("0")); }), 10);
    back_ = _key(QStringLiteral("back"), QString(), [this] { calls_.back(); });
    place(back_, 11);
    // Both calls use clear_ and back_, so they have to follow the creation of those keys, which
    // have no text or icon until then.
    _restyle();
    _retranslate();
}

QPushButton* PinPad::_key(const QString& name, const QString& text, std::function<void()> press) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    key->setAccessibleName(text);
    // Keys can be reached with Tab, but a click does not move the focus to them.
    key->setFocusPolicy(Qt::TabFocus);
    key->setCursor(Qt::PointingHandCursor);
    key->setFixedSize(kKeyWidth, keyHeight_);
    connect(key, &QPushButton::clicked, this, std::move(press));
    keys_.push_back(key);
    return key;
}

// Three keys and two gaps across, four keys and three gaps down: a key height of 80 gives 384 by
// 356.
QSize PinPad::sizeHint() const { return {3 * kKeyWidth + 2 * kKeyGap, 4 * keyHeight_ + 3 * kKeyGap}; }

void PinPad::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) _restyle();
    QWidget::changeEvent(event);
}

// The sheet is set on the keys and not on the pad, so it does not bring the pad's own changeEvent
// back here.
void PinPad::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    const QString sheet = QStringLiteral(
                              "QPushButton { background: %1; color: %2; border: %3px solid %4; border-radius: 8px;"
                              " font-size: %5px; font-weight: 500; }"
                              "QPushButton:focus { border-color: %6; }"
                              "QPushButton:pressed { background: %7; }"
                              "QPushButton:disabled { color: %8; }")
                              .arg(colors.surface.name(), colors.text.name())
                              .arg(kBorder)
                              .arg(colors.line.name())
                              .arg(int(keyHeight_ * kDigitSize))
                              .arg(colors.accent.name(), colors.panel.name(), colors.textMuted.name());
    for (QPushButton* key : keys_) key->setStyleSheet(sheet);
    // Both rules match with equal weight and the later one wins, so only the font size differs
    // from the other keys.
    clear_->setStyleSheet(sheet + QStringLiteral("QPushButton { font-size: %1px; }").arg(kClearTextSize));
    // The nearest glyph the icon font holds to a backspace.
    const QColor glyph = isEnabled() ? colors.text : colors.textMuted;
    const qreal iconSize = keyHeight_ * kBackIconSize;
    back_->setIcon(glyphIcon(Icon::backspace, iconSize, glyph));
    // The glyph's colour is chosen above because the sheet's disabled rule colours text, not
    // icons; this is why an enabled change restyles too.
    back_->setIconSize(QSize(int(iconSize), int(iconSize)));
}

void PinPad::_retranslate() {
    clear_->setText(l10n::tr(QStringLiteral("Clear")));
    clear_->setAccessibleName(clear_->text());
    back_->setAccessibleName(l10n::tr(QStringLiteral("Delete the last digit")));
}

PinDots::PinDots(int dots, QWidget* parent) : QWidget(parent), dots_(dots) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PinDots::setFilled(int filled) {
    // Out of range counts are pulled in: with 4 dots, 7 becomes 4 and -1 becomes 0.
    filled = std::clamp(filled, 0, dots_);
    if (filled == filled_) return;
    filled_ = filled;
    update();
}

// Four dots take 4 * 22 + 3 * 14 = 130. With no dots the sum is -14, which the lower bound turns
// into 0.
QSize PinDots::sizeHint() const { return {std::max(0, dots_ * kDotSide + (dots_ - 1) * kDotGap), kDotSide}; }

void PinDots::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on the outline it draws, so half its width would fall outside the box and
    // be clipped at the widget's edge.
    const qreal inset = kBorder / 2.0;
    for (int index = 0; index < dots_; ++index) {
        const bool filled = index < filled_;
        painter.setPen(QPen(filled ? colors.accent : colors.textMuted, kBorder));
        painter.setBrush(filled ? QBrush(colors.accent) : Qt::NoBrush);
        const QRectF box(index * (kDotSide + kDotGap), 0, kDotSide, kDotSide);
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
}

// The controller is held by reference and has to outlive the header.
KioskHeader::KioskHeader(const KioskController& kiosk, QWidget* parent) : QWidget(parent), kiosk_(kiosk) {
    setObjectName(QStringLiteral("kiosk-header"));
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 24, 0);
    row->setSpacing(0);
    row->addSpacing(kHeaderSide);
    row->addStretch(1);
    for (std::size_t index = 0; index < kStages.size(); ++index) {
        if (index > 0) row->addSpacing(kStageGap);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addStretch(1);
        stages_[index] = new QLabel(this);
        stages_[index]->setObjectName(QStringLiteral("kiosk-stage-%1").arg(index + 1));
        column->addWidget(stages_[index]);
        bars_[index] = new QWidget(this);
        bars_[index]->setFixedHeight(kStageBar);
        // The bar has no painting of its own: it shows the Window colour of its palette, which
        // refresh sets.
        bars_[index]->setAutoFillBackground(true);
        column->addWidget(bars_[index]);
        column->addStretch(1);
        row->addLayout(column);
    }
    row->addStretch(1);
    auto* right = new QWidget(this);
    right->setFixedWidth(kHeaderSide);
    auto* clockRow = new QHBoxLayout(right);
    clockRow->setContentsMargins(0, 0, 0, 0);
    clockRow->setSpacing(6);
    clockRow->addStretch(1);
    auto* icon = new QLabel(iconText(Icon::timer), right);
    icon->setFont(iconFont(kClockIconSize));
    QPalette muted = icon->palette();
    muted.setColor(QPalette::WindowText, StudioTheme::colors(this).textMuted);
    icon->setPalette(muted);
    clockRow->addWidget(icon);
    clock_ = new QLabel(right);
    clock_->setObjectName(QStringLiteral("kiosk-clock"));
    clockRow->addWidget(clock_);
    row->addWidget(right);
    refresh();
}

// The header does not watch the controller, so this has to be called again when the step or the
// time left changes.
void KioskHeader::refresh() {
    const StudioColors& colors = StudioTheme::colors(this);
    const std::optional<int> current = stage(kiosk_.step());
    for (std::size_t index = 0; index < kStages.size(); ++index) {
        // An empty stage equals no index, so at a step without a stage neither label is marked.
        const bool on = current == int(index);
        stages_[index]->setText(QStringLiteral("%1 %2").arg(index + 1).arg(l10n::tr(QString::fromLatin1(kStages[index]))));
        TextStyle style = KioskType::body(this);
        style.size = kStageTextSize;
        style.font.setWeight(on ? QFont::Bold : QFont::Normal);
        applyTextStyle(stages_[index], style, on ? colors.text : colors.textMuted);
        QPalette bar = bars_[index]->palette();
        // The bar of the other stage turns transparent instead of hidden, so it keeps its height
        // and the labels stay in place.
        bar.setColor(QPalette::Window, on ? colors.accent : QColor(Qt::transparent));
        bars_[index]->setPalette(bar);
    }
    clock_->setText(kioskClock(kiosk_.timeLeft()));
    applyTextStyle(clock_, KioskType::small(this), colors.text);
}

void KioskHeader::changeEvent(QEvent* event) {
    // refresh changes the palettes of child widgets only, so it does not set off this event again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}
