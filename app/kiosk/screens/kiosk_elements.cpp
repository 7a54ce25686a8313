#include "app/kiosk/screens/kiosk_elements.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "app/l10n/tr.h"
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

}  // namespace

bool kioskPortrait(QSizeF size) { return size.height() > 1.1 * size.width(); }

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
    const auto place = [&](QPushButton* key, int index) { grid->addWidget(key, index / 3, index % 3); };
    for (int digit = 1; digit <= 9; ++digit) {
        const QString text = QString::number(digit);
        place(_key(QStringLiteral("pin-") + text, text, [this, text] { calls_.digit(text); }), digit - 1);
    }
    clear_ = _key(QStringLiteral("clear"), QString(), [this] { calls_.clear(); });
    place(clear_, 9);
    place(_key(QStringLiteral("pin-0"), QStringLiteral("0"), [this] { calls_.digit(QStringLiteral("0")); }), 10);
    back_ = _key(QStringLiteral("back"), QString(), [this] { calls_.back(); });
    place(back_, 11);
    _restyle();
    _retranslate();
}

QPushButton* PinPad::_key(const QString& name, const QString& text, std::function<void()> press) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(name);
    key->setAccessibleName(text);
    key->setFocusPolicy(Qt::TabFocus);
    key->setCursor(Qt::PointingHandCursor);
    key->setFixedSize(kKeyWidth, keyHeight_);
    connect(key, &QPushButton::clicked, this, std::move(press));
    keys_.push_back(key);
    return key;
}

QSize PinPad::sizeHint() const { return {3 * kKeyWidth + 2 * kKeyGap, 4 * keyHeight_ + 3 * kKeyGap}; }

void PinPad::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) _retranslate();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) _restyle();
    QWidget::changeEvent(event);
}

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
    clear_->setStyleSheet(sheet + QStringLiteral("QPushButton { font-size: %1px; }").arg(kClearTextSize));
    // The nearest glyph the icon font holds to a backspace.
    const QColor glyph = isEnabled() ? colors.text : colors.textMuted;
    const qreal iconSize = keyHeight_ * kBackIconSize;
    back_->setIcon(glyphIcon(Icon::undo, iconSize, glyph));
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
    filled = std::clamp(filled, 0, dots_);
    if (filled == filled_) return;
    filled_ = filled;
    update();
}

QSize PinDots::sizeHint() const { return {std::max(0, dots_ * kDotSide + (dots_ - 1) * kDotGap), kDotSide}; }

void PinDots::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = kBorder / 2.0;
    for (int index = 0; index < dots_; ++index) {
        const bool filled = index < filled_;
        painter.setPen(QPen(filled ? colors.accent : colors.textMuted, kBorder));
        painter.setBrush(filled ? QBrush(colors.accent) : Qt::NoBrush);
        const QRectF box(index * (kDotSide + kDotGap), 0, kDotSide, kDotSide);
        painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
}
