/*
 * Draws one selectable card and reports left presses on it. The card does not select itself: a
 * press emits picked(), and the owner answers with setSelected(), which swaps the radio glyph,
 * recolours it and repaints the frame. The constructor creates the text labels empty, then
 * retranslate() and applyColors() complete them. Later language changes reach the card through the
 * owner's call to retranslate(), while theme changes arrive in event().
 */
#include "app/ui/start/mode_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kWidth = 380;
constexpr int kMinHeight = 250;
constexpr int kMargin = 28;
constexpr int kSpacing = 8;
constexpr int kTitleGap = 4;
constexpr int kIconSize = 36;
constexpr int kRadioSize = 24;

QLabel* iconLabel(Icon icon, qreal size) {
    auto* label = new QLabel(iconText(icon));
    label->setFont(iconFont(size));
    return label;
}

// Changes one role in a copy of the widget's palette, so its other colours stay as they were.
// QLabel draws its text, here an icon glyph, in WindowText.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace

ModeCard::ModeCard(const QString& mode, Icon icon, Texts texts, QWidget* parent)
    : QWidget(parent), mode_(mode), texts_(std::move(texts)) {
    setObjectName(QStringLiteral("start-mode-") + mode);
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    setCursor(Qt::PointingHandCursor);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    icon_ = iconLabel(icon, kIconSize);
    radio_ = iconLabel(Icon::radioButtonUnchecked, kRadioSize);
    top->addWidget(icon_);
    top->addStretch(1);
    top->addWidget(radio_, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(kTitleGap);

    title_ = new ThemedLabel(&TextTheme::titleMedium);
    title_->pixelSize(19);
    description_ = new ThemedLabel(&TextTheme::bodyMedium);
    description_->color(&StudioColors::textMuted);
    description_->setWordWrap(true);
    column->addWidget(title_);
    column->addSpacing(kSpacing);
    column->addWidget(description_);
    // One label per bullet text, in the same order: retranslate() uses an index into bullets_ to
    // read texts_.bullets.
    for (std::size_t i = 0; i < texts_.bullets.size(); ++i) {
        auto* bullet = new ThemedLabel(&TextTheme::bodySmall);
        bullet->setWordWrap(true);
        bullets_.push_back(bullet);
        column->addSpacing(kSpacing);
        column->addWidget(bullet);
    }
    column->addSpacing(kSpacing);
    column->addStretch(1);
    retranslate();
    applyColors();
}

void ModeCard::setSelected(bool selected) {
    selected_ = selected;
    radio_->setText(iconText(selected ? Icon::radioButtonChecked : Icon::radioButtonUnchecked));
    applyColors();
    update();
}

void ModeCard::retranslate() {
    title_->setText(l10n::tr(texts_.title));
    description_->setText(l10n::tr(texts_.description));
    for (std::size_t i = 0; i < bullets_.size(); ++i)
        bullets_[i]->setText(QStringLiteral("•  ") + l10n::tr(texts_.bullets[i]));
}

// The glyph colours are written into the labels' own palettes and would keep the old theme's
// values, so they are set again here.
bool ModeCard::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) applyColors();
    return QWidget::event(event);
}

void ModeCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit picked();
}

void ModeCard::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    const qreal border = selected_ ? 2 : 1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(selected_ ? colors.text : colors.line, border));
    painter.setBrush(colors.surface);
    // A pen is centred on its path, so the rectangle is inset by half the border. When selected,
    // the 2 px pen moves it in by 1 px a side; without that the outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 4, 4);
}

void ModeCard::applyColors() {
    const StudioColors& colors = StudioTheme::colors(this);
    setTextColor(icon_, colors.text);
    setTextColor(radio_, selected_ ? colors.text : colors.textMuted);
}
