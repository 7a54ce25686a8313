// Draws the built-in booth frames into <output>/<id>/: one PNG per strip layout at twice the
// layout's pixels with its photo windows cut out of the layout's own cells, "photo.png" for a
// single photo, and the two previews. Vector shapes only, in each style's colours, placed by
// the geometry alone, so every run writes the same bytes.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "app/engine/strip_layout.h"
#include "app/services/output/booth_frames.h"

namespace {

enum class Motif { sprockets, hairline, filmStrip, stars, bows, blossoms, hearts, balloons, bats, snowflakes };

struct Art {
    Motif motif;
    QColor accent;
    QColor second;
};

Art artOf(std::string_view id) {
    if (id == "film_black") return {Motif::sprockets, QColor(0xEE, 0xEE, 0xEE), QColor(0x55, 0x55, 0x55)};
    if (id == "clean_white") return {Motif::hairline, QColor(0xC8, 0xC8, 0xC8), QColor(0x90, 0x90, 0x90)};
    if (id == "vintage_film") return {Motif::filmStrip, QColor(0xF3, 0xE1, 0xC0), QColor(0xC9, 0x7B, 0x3C)};
    if (id == "high_teen") return {Motif::stars, QColor(0xFF, 0x7E, 0xC8), QColor(0x7A, 0xB8, 0xFF)};
    if (id == "coquette") return {Motif::bows, QColor(0xE8, 0x7A, 0x9A), QColor(0xFF, 0xFF, 0xFF)};
    if (id == "tet") return {Motif::blossoms, QColor(0xFF, 0xD4, 0x3B), QColor(0xFF, 0xF1, 0xB0)};
    if (id == "wedding") return {Motif::hearts, QColor(0xC9, 0xA2, 0x4B), QColor(0xE8, 0xD5, 0xA8)};
    if (id == "birthday") return {Motif::balloons, QColor(0xFF, 0x6B, 0x6B), QColor(0x4E, 0xC9, 0xB0)};
    if (id == "halloween") return {Motif::bats, QColor(0xFF, 0x8C, 0x1A), QColor(0x9B, 0x6B, 0xD6)};
    return {Motif::snowflakes, QColor(0xFF, 0xFF, 0xFF), QColor(0xD4, 0x3A, 0x3A)};
}

QPainterPath star(double r) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? r : r * 0.45;
        const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QPainterPath heart(double r) {
    QPainterPath path;
    path.moveTo(0, r * 0.9);
    path.cubicTo(-r * 1.4, -r * 0.1, -r * 0.6, -r * 1.1, 0, -r * 0.4);
    path.cubicTo(r * 0.6, -r * 1.1, r * 1.4, -r * 0.1, 0, r * 0.9);
    return path;
}

QPainterPath bow(double r) {
    QPainterPath path;
    path.moveTo(0, 0);
    path.cubicTo(-r * 0.6, -r * 0.9, -r * 1.2, -r * 0.5, -r, 0);
    path.cubicTo(-r * 1.2, r * 0.5, -r * 0.6, r * 0.9, 0, 0);
    path.cubicTo(r * 0.6, -r * 0.9, r * 1.2, -r * 0.5, r, 0);
    path.cubicTo(r * 1.2, r * 0.5, r * 0.6, r * 0.9, 0, 0);
    path.moveTo(-r * 0.1, r * 0.1);
    path.lineTo(-r * 0.5, r * 1.1);
    path.lineTo(-r * 0.25, r * 1.0);
    path.lineTo(0, r * 0.2);
    path.lineTo(r * 0.25, r * 1.0);
    path.lineTo(r * 0.5, r * 1.1);
    path.lineTo(r * 0.1, r * 0.1);
    path.addEllipse(QPointF(0, 0), r * 0.18, r * 0.18);
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPainterPath bat(double r) {
    QPainterPath path;
    path.moveTo(0, -r * 0.25);
    path.lineTo(r * 0.12, -r * 0.45);
    path.lineTo(r * 0.18, -r * 0.2);
    path.cubicTo(r * 0.5, -r * 0.5, r * 0.9, -r * 0.4, r, -r * 0.1);
    path.cubicTo(r * 0.8, -r * 0.05, r * 0.7, r * 0.1, r * 0.6, r * 0.3);
    path.cubicTo(r * 0.45, r * 0.1, r * 0.3, r * 0.15, r * 0.2, r * 0.35);
    path.lineTo(0, r * 0.2);
    path.lineTo(-r * 0.2, r * 0.35);
    path.cubicTo(-r * 0.3, r * 0.15, -r * 0.45, r * 0.1, -r * 0.6, r * 0.3);
    path.cubicTo(-r * 0.7, r * 0.1, -r * 0.8, -r * 0.05, -r, -r * 0.1);
    path.cubicTo(-r * 0.9, -r * 0.4, -r * 0.5, -r * 0.5, -r * 0.18, -r * 0.2);
    path.lineTo(-r * 0.12, -r * 0.45);
    path.closeSubpath();
    return path;
}

void drawBlossom(QPainter& p, double r, const Art& art) {
    p.setBrush(art.accent);
    for (int i = 0; i < 5; ++i) {
        p.save();
        p.rotate(i * 72);
        p.drawEllipse(QPointF(0, -r * 0.5), r * 0.32, r * 0.5);
        p.restore();
    }
    p.setBrush(art.second);
    p.drawEllipse(QPointF(0, 0), r * 0.22, r * 0.22);
}

void drawSnowflake(QPainter& p, double r, const Art& art) {
    p.setPen(QPen(art.accent, r * 0.09, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
        p.save();
        p.rotate(i * 60);
        p.drawLine(QPointF(0, 0), QPointF(0, -r));
        p.drawLine(QPointF(0, -r * 0.55), QPointF(r * 0.25, -r * 0.8));
        p.drawLine(QPointF(0, -r * 0.55), QPointF(-r * 0.25, -r * 0.8));
        p.restore();
    }
    p.setPen(Qt::NoPen);
}

void drawBalloon(QPainter& p, double r, const QColor& colour) {
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), r * 0.05));
    p.drawLine(QPointF(0, r * 0.6), QPointF(r * 0.1, r * 1.3));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(0, -r * 0.15), r * 0.55, r * 0.72);
    p.drawPolygon(QPolygonF({QPointF(-r * 0.1, r * 0.62), QPointF(r * 0.1, r * 0.62), QPointF(0, r * 0.5)}));
}

// One ornament of the style, centred on the painter's origin, `r` its half size; `k`
// alternates the colours of neighbours.
void drawOrnament(QPainter& p, const Art& art, double r, int k) {
    p.setPen(Qt::NoPen);
    const QColor colour = k % 2 == 0 ? art.accent : art.second;
    switch (art.motif) {
    case Motif::sprockets:
    case Motif::filmStrip: {
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(-r * 0.5, -r * 0.7, r, r * 1.4), r * 0.2, r * 0.2);
        break;
    }
    case Motif::hairline:
        p.setBrush(colour);
        p.drawEllipse(QPointF(0, 0), r * 0.18, r * 0.18);
        break;
    case Motif::stars: p.fillPath(star(r), colour); break;
    case Motif::bows: p.fillPath(bow(r), art.accent); break;
    case Motif::blossoms: drawBlossom(p, r, art); break;
    case Motif::hearts: p.fillPath(heart(r), colour); break;
    case Motif::balloons: drawBalloon(p, r, colour); break;
    case Motif::bats:
        if (k % 3 == 1) {
            p.setBrush(art.accent);
            p.drawEllipse(QPointF(0, 0), r * 0.6, r * 0.6);
        } else {
            p.fillPath(bat(r), art.second);
        }
        break;
    case Motif::snowflakes: drawSnowflake(p, r, art); break;
    }
}

void ornamentAt(QPainter& p, const Art& art, QPointF centre, double r, int k) {
    p.save();
    p.translate(centre);
    drawOrnament(p, art, r, k);
    p.restore();
}

// A row of ornaments along a band, its middle left free for the caption when asked.
void ornamentRow(QPainter& p, const Art& art, const QRectF& band, bool keepMiddle) {
    const double r = std::min(band.height() * 0.24, band.width() * 0.07);
    const int count = std::max(4, int(band.width() / (r * 3.2)));
    for (int i = 0; i < count; ++i) {
        const double t = (i + 0.5) / count;
        if (keepMiddle && t > 0.2 && t < 0.8) continue;
        ornamentAt(p, art, QPointF(band.left() + t * band.width(), band.center().y()), r, i);
    }
}

// Holes or ornaments down both outer margins.
void marginColumns(QPainter& p, const Art& art, const QRectF& panel, double margin) {
    const double r = margin * 0.3;
    const int count = int(panel.height() / (r * 3.5));
    for (int i = 0; i < count; ++i) {
        const double y = panel.top() + (i + 0.5) * panel.height() / count;
        ornamentAt(p, art, QPointF(panel.left() + margin / 2, y), r, i);
        ornamentAt(p, art, QPointF(panel.right() - margin / 2, y), r, i + 1);
    }
}

void windowOutlines(QPainter& p, const Art& art, const std::vector<QRectF>& windows) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(art.second, 2));
    for (const QRectF& window : windows) p.drawRect(window.adjusted(-5, -5, 5, 5));
    p.setPen(Qt::NoPen);
}

bool hasMarginColumns(Motif motif) {
    return motif == Motif::sprockets || motif == Motif::filmStrip || motif == Motif::snowflakes;
}

QImage canvasOf(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Cuts the windows out: their pixels become fully transparent.
void cutWindows(QPainter& p, const std::vector<QRectF>& windows) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRectF& window : windows) p.fillRect(window, Qt::transparent);
    p.restore();
}

QImage stripFrame(const BoothFrameStyle& style, const StripLayout& layout) {
    const Art art = artOf(style.id);
    QImage image = canvasOf(QSize(layout.geometry().width * 2, layout.geometry().height * 2));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2);
    p.fillRect(QRectF(QPointF(0, 0), layout.pixelSize()), QColor::fromRgba(style.colour));
    const std::vector<QRectF> windows = layout.cells();
    for (int panel = 0; panel < layout.geometry().panels; ++panel) {
        if (hasMarginColumns(art.motif)) marginColumns(p, art, layout.panelRect(panel), 24);
    }
    for (const QRectF& footer : layout.footers()) ornamentRow(p, art, footer, true);
    if (const auto band = layout.rightBand()) {
        const double r = band->width() * 0.3;
        ornamentAt(p, art, QPointF(band->center().x(), band->top() + r * 1.5), r, 0);
        ornamentAt(p, art, QPointF(band->center().x(), band->bottom() - r * 1.5), r, 1);
    }
    if (const int top = layout.geometry().topBand; top > 0)
        ornamentRow(p, art, QRectF(24, 24, layout.geometry().width - 48, top - 12), false);
    windowOutlines(p, art, windows);
    cutWindows(p, windows);
    return image;
}

// A border with ornaments in the corners, for one photo of any size: it is stretched over it.
QImage photoFrame(const BoothFrameStyle& style) {
    const Art art = artOf(style.id);
    const QSizeF size(1200, 1800);
    const double border = 48;
    QImage image = canvasOf(size.toSize());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF window(border, border, size.width() - 2 * border, size.height() - 2 * border);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addRect(QRectF(QPointF(0, 0), size));
    ring.addRect(window);
    p.fillPath(ring, QColor::fromRgba(style.colour));
    p.setPen(QPen(art.second, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(window.adjusted(-10, -10, 10, 10));
    const double r = 40;
    const std::vector<QPointF> corners = {window.topLeft(), window.topRight(), window.bottomLeft(),
                                          window.bottomRight()};
    for (std::size_t i = 0; i < corners.size(); ++i) ornamentAt(p, art, corners[i], r, int(i));
    return image;
}

// A mock-up for pickers: the frame over grey stand-ins for photos, scaled down.
QImage preview(const QImage& frame, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xB8, 0xB8, 0xB8));
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(0, 0), size), frame);
    return image;
}

bool save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "make_frames: could not write %s\n", qPrintable(path));
    return false;
}

bool makeStyle(const BoothFrameStyle& style, const QString& output) {
    const QString folder = output + QLatin1Char('/') + QString::fromUtf8(style.id.data(), qsizetype(style.id.size()));
    if (!QDir().mkpath(folder)) return false;
    bool ok = true;
    for (const StripLayout& layout : kStripLayouts) {
        if (!(frameLayoutOf(layout) == layout)) continue;
        const QImage frame = stripFrame(style, layout);
        ok &= save(frame, folder + QLatin1Char('/') + QString::fromUtf8(layout.name().data(),
                                                                         qsizetype(layout.name().size())) +
                              QStringLiteral(".png"));
        if (layout == StripLayout::strip2x6x3)
            ok &= save(preview(frame, QSize(200, 600)), folder + QStringLiteral("/preview.png"));
    }
    const QImage photo = photoFrame(style);
    ok &= save(photo, folder + QStringLiteral("/photo.png"));
    ok &= save(preview(photo, QSize(240, 360)), folder + QStringLiteral("/photo_preview.png"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_frames OUTPUT_FOLDER\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    std::vector<char> results(kBoothFrameStyles.size(), 0);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < kBoothFrameStyles.size(); ++i)
        workers.emplace_back([&, i] { results[i] = makeStyle(kBoothFrameStyles[i], output) ? 1 : 0; });
    for (std::thread& worker : workers) worker.join();
    for (const char ok : results)
        if (!ok) return 1;
    return 0;
}
