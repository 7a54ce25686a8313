#include "app/engine/slot_frame_print.h"

#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <string>
#include <system_error>

#include "app/engine/booth_strip.h"
#include "app/l10n/tr.h"

namespace slot_frame_print {
namespace {

constexpr double kPrintSide = 3600;
constexpr int kSamples = 12;
constexpr int kSolidAtLeast = 130;  // 0.9 of the 144 samples, rounded up
constexpr double kPreviewWidth = 480;

QRectF scaled(const QRectF& rect, double factor) {
    return QRectF(rect.left() * factor, rect.top() * factor, rect.width() * factor, rect.height() * factor);
}

std::vector<QRectF> scaledAll(const std::vector<QRectF>& rects, double factor) {
    std::vector<QRectF> all;
    for (const QRectF& rect : rects) all.push_back(scaled(rect, factor));
    return all;
}

void drawPhoto(QPainter& painter, const std::filesystem::path& photoPath, const QRectF& slot,
               const std::optional<SlotTilt>& tilt, double scale) {
    if (!tilt) {
        const QImage photo = booth_strip::_decodeCovering(photoPath, slot.size() * scale);
        painter.drawImage(slot, photo, CellFraming{}.crop(photo.width(), photo.height(), slot.size()));
        return;
    }
    const QSizeF turned(tilt->tiltW, tilt->tiltH);
    const QImage photo = booth_strip::_decodeCovering(photoPath, turned * scale);
    painter.save();
    painter.translate(slot.center());
    painter.rotate(tilt->tilt);
    painter.drawImage(QRectF(QPointF(-turned.width() / 2, -turned.height() / 2), turned), photo,
                      CellFraming{}.crop(photo.width(), photo.height(), turned));
    painter.restore();
}

// The key of a frame file's version with its slots; -1 for a time that cannot be read.
std::string cacheKey(const std::filesystem::path& path, const std::vector<QRectF>& slotRects) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    const long long millis =
        error ? -1
              : std::chrono::duration_cast<std::chrono::milliseconds>(written.time_since_epoch()).count();
    std::string key = path.string() + "|" + std::to_string(millis) + "|";
    for (const QRectF& slot : slotRects) {
        for (const double value : {slot.left(), slot.top(), slot.right(), slot.bottom()})
            key += QString::number(value, 'g', 17).toStdString() + ",";
        key += ";";
    }
    return key;
}

std::set<int> computeSolidSlots(const std::filesystem::path& path, int width, int height,
                                const std::vector<QRectF>& slotRects) {
    try {
        const double s = std::min(kPreviewWidth / width, 1.0);
        const QImage decoded = booth_strip::_decode(
            path, QSize(std::max(qRound(width * s), 1), std::max(qRound(height * s), 1)));
        const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) return {};
        const std::vector<QRectF> rects = scaledAll(slotRects, double(rgba.width()) / width);
        // solidSlots reads rows without padding: a 4-byte pixel format has none.
        const std::vector<int> solid = solidSlots(rgba.constBits(), rgba.width(), rgba.height(), rects);
        return {solid.begin(), solid.end()};
    } catch (...) {
        return {};
    }
}

}  // namespace

QCoro::Task<std::vector<std::uint8_t>> composeSlotFrame(std::filesystem::path framePath, int width, int height,
                                                        std::vector<std::filesystem::path> imagePaths,
                                                        std::vector<QRectF> slotRects, std::optional<FrameText> text,
                                                        std::vector<std::optional<SlotTilt>> tilts) {
    if (imagePaths.empty()) throw booth_strip::ArgumentError("imagePaths", l10n::tr("No photos"));
    const double scale = width < 1 || height < 1 ? 0 : std::max(kPrintSide / std::max(width, height), 1.0);
    const QSize printSize(qRound(width * scale), qRound(height * scale));
    if (width < 1 || height < 1 || double(printSize.width()) * printSize.height() > kMaxPrintPixels)
        throw std::runtime_error(l10n::tr("The frame's size cannot be printed ({width} × {height})",
                                          {{"width", width}, {"height", height}})
                                     .toStdString());

    QImage canvas = booth_strip::printCanvas(printSize);
    if (canvas.isNull()) throw std::runtime_error(l10n::tr("Could not render the print").toStdString());
    {
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        const QRectF whole(0, 0, width, height);
        painter.fillRect(whole, Qt::white);
        for (std::size_t i = 0; i < slotRects.size(); ++i) {
            const std::optional<SlotTilt> tilt = i < tilts.size() ? tilts[i] : std::nullopt;
            drawPhoto(painter, imagePaths[i % imagePaths.size()], slotRects[i], tilt, scale);
        }

        const QImage frame = booth_strip::_decode(framePath, printSize);
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        const std::vector<int> solid =
            rgba.isNull() ? std::vector<int>{}
                          : solidSlots(rgba.constBits(), rgba.width(), rgba.height(), scaledAll(slotRects, scale));
        painter.save();
        if (!solid.empty()) {
            QPainterPath outside;
            outside.setFillRule(Qt::OddEvenFill);
            outside.addRect(whole);
            for (const int index : solid) outside.addRect(slotRects[std::size_t(index)]);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setClipPath(outside);
        }
        painter.drawImage(whole, frame);
        painter.restore();

        if (text) text->paint(painter, slotRects, width, height);
    }
    auto encoded = booth_strip::encodeJpegOffThread(std::move(canvas));
    co_return co_await encoded;
}

std::vector<int> solidSlots(const std::uint8_t* rgba, int width, int height, const std::vector<QRectF>& rects) {
    std::vector<int> solid;
    for (std::size_t k = 0; k < rects.size(); ++k) {
        const QRectF& rect = rects[k];
        int opaque = 0;
        for (int j = 0; j < kSamples; ++j) {
            for (int m = 0; m < kSamples; ++m) {
                const double x = std::floor(((j + 0.5) * 0.8 / kSamples + 0.1) * rect.width() + rect.left());
                const double y = std::floor(((m + 0.5) * 0.8 / kSamples + 0.1) * rect.height() + rect.top());
                if (!(x >= 0 && x < width && y >= 0 && y < height)) continue;
                const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3;
                if (rgba[at] > 200) ++opaque;
            }
        }
        if (opaque >= kSolidAtLeast) solid.push_back(int(k));
    }
    return solid;
}

QCoro::Task<std::set<int>> solidSlotsOf(std::filesystem::path framePath, int width, int height,
                                        std::vector<QRectF> slotRects) {
    static std::map<std::string, QFuture<std::set<int>>> cache;
    const std::string key = cacheKey(framePath, slotRects);
    auto found = cache.find(key);
    if (found == cache.end()) {
        auto promise = std::make_shared<QPromise<std::set<int>>>();
        promise->start();
        found = cache.emplace(key, promise->future()).first;
        QThreadPool::globalInstance()->start([promise, framePath, width, height, slotRects] {
            promise->addResult(width < 1 || height < 1 ? std::set<int>{}
                                                       : computeSolidSlots(framePath, width, height, slotRects));
            promise->finish();
        });
    }
    QFuture<std::set<int>> pending = found->second;
    co_return co_await pending;
}

}  // namespace slot_frame_print
