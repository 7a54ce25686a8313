#include "app/engine/caption_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <vector>

namespace engine {
namespace {

// The lines of `text` wrapped at `width`; the last of `maxLines` takes the rest, elided.
std::vector<QString> wrappedLines(const QString& text, const QFont& font, double width, int maxLines,
                                  QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<QString> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (int(lines.size()) == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines.push_back(QFontMetricsF(font, device).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

QFont captionFont(double size, int weight, double letterSpacing) {
    QFont font = QGuiApplication::font();
    // The canvases are 72 dots per inch, so points are pixels of the painter's units.
    font.setPointSizeF(size);
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

void paintCaptionText(QPainter& painter, const QString& text, const QRectF& rect, const QFont& font,
                      const QColor& color, int maxLines) {
    QPaintDevice* device = painter.device();
    const std::vector<QString> lines = wrappedLines(text, font, rect.width(), maxLines, device);
    const QFontMetricsF metrics(font, device);
    const double lineHeight = metrics.height();
    const double top = rect.top() + (rect.height() - lineHeight * double(lines.size())) / 2;
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const double x = rect.left() + (rect.width() - metrics.horizontalAdvance(lines[i])) / 2;
        painter.drawText(QPointF(x, top + lineHeight * double(i) + metrics.ascent()), lines[i]);
    }
    painter.restore();
}

}  // namespace engine
