/*
 * Builds and paints three layers that lie over the studio canvas and let the mouse through: a
 * number, a small tag and a drop box. Each sets its fixed looks once, in its constructor. The tag
 * and the drop box fill in their translated text through _retranslate(), which changeEvent() runs
 * again when the language changes. The number has no words to translate, so it changes only
 * through showSeconds().
 */
#include "app/ui/studio/canvas_overlays.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kCountdownSize = 220;
constexpr int kDropBorder = 2;
constexpr qreal kDropFill = 0.12;

}  // namespace

CountdownOverlay::CountdownOverlay(QWidget* parent) : QLabel(parent) {
    setObjectName("countdown");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    // White on whatever lies under it: a bright photo keeps it readable through the shadow.
    setStyleSheet("color: white; background: transparent;");
    // Only weight and size: the family follows the theme's.
    QFont figures;
    figures.setBold(true);
    setLogicalPixelSize(figures, kCountdownSize);
    setFont(figures);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(36);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);
}

void CountdownOverlay::showSeconds(int seconds) { setText(QString::number(seconds)); }

OriginalTag::OriginalTag(QWidget* parent) : QLabel(parent) {
    setObjectName("original-tag");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setStyleSheet("color: white; background: rgba(0, 0, 0, 0.6); border-radius: 4px; padding: 3px 8px;");
    _retranslate();
}

void OriginalTag::_retranslate() {
    QFont font = StudioTheme::text(this).labelSmall.font;
    font.setBold(true);
    setFont(font);
    setText(l10n::tr("ORIGINAL"));
    // Comes last, because the label's size depends on both the font and the text set above.
    adjustSize();
}

void OriginalTag::changeEvent(QEvent* event) {
    const QEvent::Type type = event->type();
    // The font comes from the theme looked up through this widget, so a new parent or palette
    // counts as well as a new language. The FontChange event that setFont() causes is not among
    // these types, so the refresh does not start itself again.
    if (type == QEvent::LanguageChange || type == QEvent::ParentChange || type == QEvent::PaletteChange)
        _retranslate();
    QLabel::changeEvent(event);
}

DropHint::DropHint(QWidget* parent) : QWidget(parent) {
    setObjectName("drop-hint");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    text_ = new ThemedLabel(&TextTheme::titleMedium, this);
    text_->setObjectName("drop-hint-text");
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    column->addWidget(text_);
    _retranslate();
}

void DropHint::_retranslate() { text_->setText(l10n::tr("Drop photos to import")); }

void DropHint::changeEvent(QEvent* event) {
    // Only the text is refreshed here: paintEvent() reads the accent colour anew at each paint.
    if (event->type() == QEvent::LanguageChange) _retranslate();
    QWidget::changeEvent(event);
}

void DropHint::paintEvent(QPaintEvent*) {
    const QColor accent = StudioTheme::colors(this).accent;
    QColor fill = accent;
    fill.setAlphaF(kDropFill);
    QPainter painter(this);
    painter.fillRect(rect(), fill);
    // The border inside the box, so all of its two pixels show at the canvas's edges.
    painter.setPen(QPen(accent, kDropBorder));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the border. At 200 x 100 it runs
    // from 1 to 199 across, and the left line covers 0 to 2.
    const qreal half = kDropBorder / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
