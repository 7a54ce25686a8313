#include "app/services/output/slot_frame_store.h"

#include <QImage>
#include <QRegularExpression>
#include <chrono>
#include <span>
#include <system_error>

#include "app/engine/model_store.h"
#include "app/l10n/tr.h"
#include "app/services/output/detect_frame_slots.h"
#include "app/support/atomic_writer.h"
#include "app/support/folder_member.h"
#include "app/support/name_hash.h"
#include "app/support/off_thread.h"
#include "app/support/regular_file.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxIndexBytes = 64 * 1024 * 1024;

SlotFrameException failure(const char* message) { return SlotFrameException(l10n::tr(QString::fromUtf8(message)).toStdString()); }

void writeFile(const fs::path& file, QByteArrayView bytes) {
    fs::create_directories(file.parent_path());
    if (const std::optional<QString> error = atomic_writer::write(file, bytes))
        throw std::runtime_error(error->toStdString());
}

bool isFile(const std::optional<QString>& path) {
    std::error_code error;
    return path && fs::is_regular_file(fs::path(path->toStdString()), error);
}

// The name a file gives a frame: runs of "_" and "-" become one space.
QString frameNameOf(const fs::path& file) {
    static const QRegularExpression separators(QStringLiteral("[_-]+"));
    const QString name = QString::fromStdString(file.stem().string()).replace(separators, QStringLiteral(" ")).trimmed();
    return name.isEmpty() ? l10n::tr(QStringLiteral("Frame")) : name;
}

QString newLocalId() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return QString::number(micros, 36);
}

}  // namespace

SlotFrameStore::SlotFrameStore(fs::path supportFolder, QObject* parent)
    : QObject(parent), supportFolder_(std::move(supportFolder)) {}

SlotFrameStore::SlotFrameStore(QObject* parent) : SlotFrameStore(ModelStore::applicationSupportFolder(), parent) {}

SlotFrameStore::Index SlotFrameStore::_readIndex() const {
    const fs::path file = localFolder() / "index.json";
    std::error_code error;
    if (!fs::exists(file, error)) return {};
    Json list;
    try {
        list = Json::parse(regular_file::read(file, kMaxIndexBytes));
    } catch (const std::exception&) {
        return {{}, true};
    }
    if (!list.is_array()) return {{}, true};
    Index index;
    for (const Json& record : list) {
        try {
            SlotFrame frame = SlotFrame::fromJson(record);
            if (isFile(frame.path())) index.frames.push_back(std::move(frame));
        } catch (const std::exception&) {
            // One bad record costs only itself.
        }
    }
    return index;
}

std::vector<SlotFrame> SlotFrameStore::local() const { return _readIndex().frames; }

void SlotFrameStore::_saveIndex(const std::vector<SlotFrame>& frames) {
    const fs::path file = localFolder() / "index.json";
    if (_readIndex().broken) {
        // Kept for whoever wants to mend it by hand; the frames it held are not lost.
        const std::string bytes = regular_file::read(file, kMaxIndexBytes);
        writeFile(fs::path(file).concat(".broken"), QByteArrayView(bytes));
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SlotFrame& frame : frames) list.push_back(frame.toJson());
    writeFile(file, QByteArray::fromStdString(list.dump()));
}

QCoro::Task<FramePixels> SlotFrameStore::framePixels(QByteArray bytes) {
    const QImage decoded = QImage::fromData(bytes);
    if (decoded.isNull()) throw failure("This file is not an image the app can read. Choose a PNG.");
    QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) throw failure("This file is not an image the app can read. Choose a PNG.");
    const int width = rgba.width();
    const int height = rgba.height();
    auto found = offThread([rgba = std::move(rgba)] {
        return detectFrameSlots(std::span(rgba.constBits(), std::size_t(rgba.sizeInBytes())), rgba.width(),
                                rgba.height());
    });
    const std::vector<QRect> boxes = co_await found;
    FramePixels pixels{width, height, {}};
    for (const QRect& box : boxes) pixels.slotRects.emplace_back(box.x(), box.y(), box.width(), box.height());
    co_return pixels;
}

QCoro::Task<SlotFrame> SlotFrameStore::addLocal(fs::path png) {
    auto added = changes_.then([this, png = std::move(png)]() -> QCoro::Task<SlotFrame> {
        const QByteArray bytes = QByteArray::fromStdString(regular_file::read(png));
        auto read = framePixels(bytes);
        const FramePixels pixels = co_await read;
        if (pixels.slotRects.empty())
            throw failure("No photo windows found: the frame needs transparent windows where the photos go.");
        const QString id = newLocalId();
        const fs::path copy = localFolder() / (id.toStdString() + ".png");
        writeFile(copy, bytes);
        SlotFrame frame({.id = id,
                         .name = frameNameOf(png),
                         .category = QString(),
                         .width = pixels.width,
                         .height = pixels.height,
                         .slotRects = pixels.slotRects,
                         .tilts = {},
                         .source = SlotFrameSource::local,
                         .imageUrl = std::nullopt,
                         .path = QString::fromStdString(copy.string())});
        std::vector<SlotFrame> frames{frame};
        for (SlotFrame& kept : local()) frames.push_back(std::move(kept));
        _saveIndex(frames);
        co_return frame;
    });
    co_return co_await added;
}

QCoro::Task<> SlotFrameStore::removeLocal(SlotFrame frame) {
    auto removed = changes_.then([this, frame = std::move(frame)]() -> QCoro::Task<> {
        std::vector<SlotFrame> frames;
        for (SlotFrame& kept : local())
            if (kept.key() != frame.key()) frames.push_back(std::move(kept));
        _saveIndex(frames);
        if (frame.path()) {
            const fs::path picture(frame.path()->toStdString());
            std::error_code error;
            if (liesDirectlyIn(picture, localFolder())) fs::remove(picture, error);
        }
        co_return;
    });
    co_await removed;
}

QCoro::Task<SlotFrame> SlotFrameStore::ready(SlotFrame frame, Download download) {
    if (frame.source() == SlotFrameSource::local) {
        if (!isFile(frame.path())) throw failure("The frame’s file is gone.");
        co_return frame;
    }
    if (!frame.imageUrl()) throw failure("The frame has no image.");
    const QString url = *frame.imageUrl();
    // The id comes from the server: it names a file only once made safe.
    const std::string name = platform::SanitizeFileName(frame.id().toStdString()) + "-" +
                             name_hash::fnv1aBase36(url.toUtf8()).toStdString() + ".png";
    const fs::path file = studioFolder() / name;
    fs::create_directories(studioFolder());
    std::error_code error;
    if (!fs::exists(file, error)) {
        auto downloaded = download(url);
        const QByteArray bytes = co_await downloaded;
        writeFile(file, bytes);
    }
    co_return frame.withPath(QString::fromStdString(file.string()));
}
