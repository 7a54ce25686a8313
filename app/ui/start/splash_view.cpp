/*
 * Paints the intro frame for a given progress, or a failure text instead. setProgress() only
 * stores the position and asks for a repaint; paintEvent() derives the whole frame from it, so no
 * timer runs here. Once showError() has stored an error, paintEvent() stops after the background
 * and the label takes over, with retranslate() rebuilding its text when the language changes.
 */
#include "app/ui/start/splash_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/l10n/tr.h"
#include "app/ui/brand/orvela_mark.h"
#include "app/ui/brand/orvela_wordmark.h"
#include "app/ui/start/cubic_curve.h"

namespace {

const QColor kPage(0xFF, 0xFF, 0xFF);
const QColor kInk(0x11, 0x12, 0x14);
constexpr qreal kWordmarkSize = 44;
constexpr int kErrorMargin = 32;

}  // namespace

SplashView::SplashView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splash"));
    errorText_ = new QLabel;
    errorText_->setTextFormat(Qt::PlainText);
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    // The page is painted white whatever the theme, so the label gets a fixed dark ink too.
    QPalette palette = errorText_->palette();
    palette.setColor(QPalette::WindowText, kInk);
    errorText_->setPalette(palette);
    errorText_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kErrorMargin, kErrorMargin, kErrorMargin, kErrorMargin);
    layout->addWidget(errorText_);
}

void SplashView::setProgress(qreal t) {
    t_ = std::clamp(t, 0.0, 1.0);
    update();
}

void SplashView::showError(const QString& error) {
    // Stored before retranslate(), which does nothing while error_ is null. An empty but non-null
    // text still counts as an error.
    error_ = error;
    retranslate();
    errorText_->show();
    update();
}

void SplashView::retranslate() {
    if (showsError()) errorText_->setText(l10n::tr(QStringLiteral("Orvela could not start:\n{error}"), {{"error", error_}}));
}

void SplashView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void SplashView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPage);
    if (showsError()) return;
    painter.setRenderHint(QPainter::Antialiasing);

    // The dot springs up in the first 675 ms; from 525 ms to 1200 ms the mark shrinks from
    // 96 to 64 while the name is revealed from its left edge beside it.
    static const QEasingCurve easeInOut = cubicCurve(0.645, 0.045, 0.355, 1.0);
    // At t = 0.4, a is 0.4 / 0.45 = 0.89 while the input of b is 0.05 / 0.45 = 0.11: the two
    // phases overlap.
    const qreal a = std::clamp(t_ / 0.45, 0.0, 1.0);
    const qreal b = easeInOut.valueForProgress(std::clamp((t_ - 0.35) / 0.45, 0.0, 1.0));
    const qreal markSize = 96 - 32 * b;
    const qreal gap = 16 * b;
    const QSizeF wordmark = orvelaWordmarkSize(font(), kWordmarkSize);
    const qreal shownWordmark = wordmark.width() * b;
    // The row is centred by what shows of it: 96 wide at b = 0, and 64 + 16 + the full name at b =
    // 1.
    const qreal rowWidth = markSize + gap + shownWordmark;
    const qreal rowHeight = std::max(markSize, wordmark.height());
    const QPointF row((width() - rowWidth) / 2, (height() - rowHeight) / 2);

    paintOrvelaMark(painter, QRectF(row.x(), row.y() + (rowHeight - markSize) / 2, markSize, markSize), kInk, a);
    if (b <= 0) return;
    const QPointF wordmarkAt(row.x() + markSize + gap, row.y() + (rowHeight - wordmark.height()) / 2);
    // The name is drawn whole at its final size; the clip, cut to shownWordmark, uncovers it from
    // the left.
    painter.setClipRect(QRectF(wordmarkAt, QSizeF(shownWordmark, wordmark.height())));
    painter.setOpacity(b);
    paintOrvelaWordmark(painter, wordmarkAt, font(), kWordmarkSize, kInk);
}
