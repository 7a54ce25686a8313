#include "app/engine/strip_layout.h"

#include <QPainter>
#include <QtGlobal>
#include <algorithm>

#include "app/engine/caption_text.h"
#include "app/l10n/tr.h"

namespace {

constexpr double kMargin = 24;
constexpr double kGap = 18;

}  // namespace

QString StripLayout::label() const { return l10n::tr(QString::fromUtf8(label_)); }

QRectF StripLayout::panelRect(int panel) const {
    const double step = double(geometry_.width) / geometry_.panels;
    return QRectF(QPointF(panel * step, 0), QPointF((panel + 1) * step, geometry_.height));
}

QRectF StripLayout::_cell(int panel, int row, int column) const {
    const Geometry& g = geometry_;
    const QRectF p = panelRect(panel);
    const double cellWidth =
        (p.width() - 2 * kMargin - 2 * g.sideInset - g.rightBandWidth - (g.columns - 1) * kGap) / g.columns;
    const double left = p.left() + kMargin + g.sideInset + column * (cellWidth + kGap);
    const double cellHeight =
        (p.height() - 2 * kMargin - g.footerHeight - g.topBand - (g.rows - 1) * kGap) / g.rows;
    const double top = g.topBand + kMargin + row * (cellHeight + kGap);
    return QRectF(left, top, cellWidth, cellHeight);
}

std::vector<QRectF> StripLayout::cells() const {
    std::vector<QRectF> all;
    for (int panel = 0; panel < geometry_.panels; ++panel)
        for (int row = 0; row < geometry_.rows; ++row)
            for (int column = 0; column < geometry_.columns; ++column) all.push_back(_cell(panel, row, column));
    return all;
}

std::optional<QRectF> StripLayout::rightBand() const {
    if (geometry_.rightBandWidth == 0) return std::nullopt;
    return QRectF(QPointF(geometry_.width - kMargin - geometry_.rightBandWidth, kMargin),
                  QPointF(geometry_.width - kMargin, geometry_.height - kMargin));
}

std::vector<QRectF> StripLayout::footers() const {
    const Geometry& g = geometry_;
    std::vector<QRectF> all;
    for (int panel = 0; panel < g.panels; ++panel) {
        const double left = double(panel) * g.width / g.panels + kMargin + g.sideInset;
        const double right = left + double(g.width) / g.panels - 2 * kMargin - 2 * g.sideInset - g.rightBandWidth;
        all.emplace_back(QPointF(left, g.height - kMargin - g.footerHeight), QPointF(right, g.height - kMargin));
    }
    return all;
}

std::optional<StripLayout> StripLayout::named(std::string_view name) {
    for (const StripLayout& layout : kStripLayouts)
        if (layout.name() == name) return layout;
    return std::nullopt;
}

QRectF CellFraming::crop(int imageWidth, int imageHeight, QSizeF cell) const {
    const double aspect = cell.width() / cell.height();
    const double fitted = std::min(double(imageWidth), imageHeight * aspect);
    const double width = fitted / zoom;
    const double height = fitted / aspect / zoom;
    const double roomX = (imageWidth - width) / 2;
    const double roomY = (imageHeight - height) / 2;
    return QRectF(roomX * (1 + offsetX), roomY * (1 + offsetY), width, height);
}

QRectF FrameText::band(const std::vector<QRectF>& slotRects, double width, double height, bool top) {
    const double least = 0.09 * height;
    const QRectF edgeStrip = top ? QRectF(0, 0, width, least) : QRectF(0, height - least, width, least);
    if (slotRects.empty()) return edgeStrip;
    QRectF band;
    if (top) {
        double highest = slotRects.front().top();
        for (const QRectF& slot : slotRects) highest = std::min(highest, slot.top());
        band = QRectF(QPointF(0, 0), QPointF(width, highest));
    } else {
        double lowest = slotRects.front().bottom();
        for (const QRectF& slot : slotRects) lowest = std::max(lowest, slot.bottom());
        band = QRectF(QPointF(0, lowest), QPointF(width, height));
    }
    if (band.height() < least) band = edgeStrip;
    return QRectF(QPointF(0.05 * width, band.top()), QPointF(0.95 * width, band.bottom()));
}

void FrameText::paint(QPainter& painter, const std::vector<QRectF>& slotRects, double width, double height) const {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    const QRectF rect = band(slotRects, width, height, top);
    const double fontSize = std::min(0.42 * rect.height(), 0.075 * width) * size;
    const QFont font = engine::captionFont(fontSize, 700, 0.04 * fontSize);
    engine::paintCaptionText(painter, trimmed, rect, font, QColor::fromRgba(color), 1);
}

std::size_t qHash(const FrameText& text, std::size_t seed) {
    return qHashMulti(seed, text.text, text.top, text.color, text.size);
}
