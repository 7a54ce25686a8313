#include "app/services/output/export_service.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <system_error>

#include "app/engine/editor_engine.h"
#include "app/engine/frame_overlay.h"
#include "app/engine/model_store.h"
#include "app/engine/photo_metadata.h"
#include "app/engine/watermark.h"
#include "app/l10n/tr.h"
#include "app/services/library/library.h"
#include "app/services/settings/analytics.h"
#include "app/support/atomic_writer.h"
#include "app/support/fitted_name.h"
#include "app/support/folder_member.h"
#include "app/support/off_thread.h"
#include "app/support/regular_file.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;

namespace {

const QString kFolderKey = QStringLiteral("export.folder");
const QString kMaxSideKey = QStringLiteral("export.maxSide");
const QString kNamingKey = QStringLiteral("export.naming");
const QString kPrefixKey = QStringLiteral("export.prefix");
const QString kSequenceKey = QStringLiteral("export.sequence");
const QString kAutoKey = QStringLiteral("export.auto");
const QString kWatermarkKey = QStringLiteral("export.wm");
const QString kWatermarkTextKey = QStringLiteral("export.wmText");
const QString kWatermarkPositionKey = QStringLiteral("export.wmPos");
const QString kWatermarkSizeKey = QStringLiteral("export.wmSize");
const QString kWatermarkOpacityKey = QStringLiteral("export.wmOpacity");
const QString kFrameKey = QStringLiteral("export.frame");
const QString kFrameOnKey = QStringLiteral("export.frameOn");
const QStringList kLegacyKeys = {QStringLiteral("export.quality"), QStringLiteral("export.quality97")};

const QString kDefaultPrefix = QStringLiteral("Session");
constexpr int kRetrySide = 2048;

constexpr double kWatermarkFontSize = 160;
constexpr int kWatermarkMargin = 16;
constexpr double kShadowOffset = 4;
constexpr double kShadowBlur = 12;
constexpr int kShadowAlpha = 0x99;

const char* namingName(NamingMode mode) { return mode == NamingMode::sequence ? "sequence" : "original"; }

NamingMode namingNamed(const std::optional<QString>& name) {
    return name == QStringLiteral("sequence") ? NamingMode::sequence : NamingMode::original;
}

QString fileNameOf(const fs::path& path) {
    const std::string name = path.filename().native();
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

void log(const QString& line) { qDebug().noquote() << line; }

// The JSON keys of the edit whose values differ, as text, from the default edit's.
QString editNames(const Adjustments& adjustments) {
    const nlohmann::ordered_json edited = adjustments.toJson();
    const nlohmann::ordered_json plain = Adjustments().toJson();
    QStringList names;
    for (const auto& [key, value] : edited.items()) {
        const auto base = plain.find(key);
        if (base == plain.end() || base->dump() != value.dump()) names << QString::fromStdString(key);
    }
    return names.join(QStringLiteral(", "));
}

// The alpha of `layer` blurred as a shadow of radius `radius` (sigma from the radius as
// drawing programs take it).
void blurLayer(QImage& layer, double radius) {
    cv::Mat pixels(layer.height(), layer.width(), CV_8UC4, layer.bits(), std::size_t(layer.bytesPerLine()));
    const double sigma = radius * 0.57735 + 0.5;
    cv::GaussianBlur(pixels, pixels, cv::Size(0, 0), sigma);
}

}  // namespace

ExportService::ExportService(fs::path supportFolder, QObject* parent)
    : QObject(parent), supportFolder_(std::move(supportFolder)) {}

ExportService::ExportService(QObject* parent) : ExportService(ModelStore::applicationSupportFolder(), parent) {}

ExportService::~ExportService() = default;

QCoro::Task<> ExportService::load(SettingsStore& store) {
    store_ = &store;
    outputFolder_ = store.getString(kFolderKey);
    maxSide_ = int(store.getInt(kMaxSideKey).value_or(maxSide_));
    naming_ = namingNamed(store.getString(kNamingKey));
    prefix_ = store.getString(kPrefixKey).value_or(prefix_);
    sequence_ = store.getInt(kSequenceKey).value_or(sequence_);
    autoExportShots_ = store.getBool(kAutoKey).value_or(autoExportShots_);
    watermarkOn_ = store.getBool(kWatermarkKey).value_or(watermarkOn_);
    watermarkText_ = store.getString(kWatermarkTextKey).value_or(watermarkText_);
    watermarkPosition_ = int(store.getInt(kWatermarkPositionKey).value_or(watermarkPosition_));
    watermarkSize_ = store.getDouble(kWatermarkSizeKey).value_or(watermarkSize_);
    watermarkOpacity_ = store.getDouble(kWatermarkOpacityKey).value_or(watermarkOpacity_);
    framePath_ = store.getString(kFrameKey);
    frameOn_ = store.getBool(kFrameOnKey).value_or(frameOn_);
    for (const QString& key : kLegacyKeys)
        if (store.contains(key)) store.remove(key);
    emit changed();
    _reportUnfinished();
    co_return;
}

void ExportService::_reportUnfinished() {
    try {
        const fs::path trace = tracePath();
        std::error_code error;
        if (!fs::exists(trace, error)) return;
        const std::string text = regular_file::read(trace, 1 << 20);
        fs::remove(trace, error);
        log(QStringLiteral("[export] the last export did not finish:\n") + QString::fromStdString(text));
        Analytics::tap(QStringLiteral("export_killed"));
    } catch (const std::exception&) {
        // A report that cannot be made is no reason to stop the start.
    }
}

void ExportService::_save() {
    if (!store_) return;
    if (outputFolder_)
        store_->setString(kFolderKey, *outputFolder_);
    else
        store_->remove(kFolderKey);
    store_->setInt(kMaxSideKey, maxSide_);
    store_->setString(kNamingKey, QString::fromLatin1(namingName(naming_)));
    store_->setString(kPrefixKey, prefix_);
    store_->setInt(kSequenceKey, sequence_);
    store_->setBool(kAutoKey, autoExportShots_);
    store_->setBool(kWatermarkKey, watermarkOn_);
    store_->setString(kWatermarkTextKey, watermarkText_);
    store_->setInt(kWatermarkPositionKey, watermarkPosition_);
    store_->setDouble(kWatermarkSizeKey, watermarkSize_);
    store_->setDouble(kWatermarkOpacityKey, watermarkOpacity_);
    if (framePath_)
        store_->setString(kFrameKey, *framePath_);
    else
        store_->remove(kFrameKey);
    store_->setBool(kFrameOnKey, frameOn_);
}

void ExportService::update(const Update& update) {
    if (update.outputFolder) outputFolder_ = update.outputFolder;
    maxSide_ = update.maxSide.value_or(maxSide_);
    naming_ = update.naming.value_or(naming_);
    prefix_ = update.prefix.value_or(prefix_);
    autoExportShots_ = update.autoExportShots.value_or(autoExportShots_);
    _save();
    emit changed();
}

void ExportService::useDefaultFolder() {
    outputFolder_.reset();
    _save();
    emit changed();
}

void ExportService::updateWatermark(const WatermarkUpdate& update) {
    watermarkOn_ = update.enabled.value_or(watermarkOn_);
    watermarkText_ = update.text.value_or(watermarkText_);
    watermarkPosition_ = update.position.value_or(watermarkPosition_);
    watermarkSize_ = update.size.value_or(watermarkSize_);
    watermarkOpacity_ = update.opacity.value_or(watermarkOpacity_);
    _save();
    emit changed();
}

void ExportService::updateFrame(bool on, std::optional<QString> path) {
    frameOn_ = on;
    if (path) framePath_ = std::move(path);
    _save();
    emit changed();
}

fs::path ExportService::folderFor(const Library& library) const {
    if (outputFolder_) return fs::path(outputFolder_->toStdString());
    return library.folder().value_or(fs::path(".")) / "Export";
}

QCoro::Task<> ExportService::exportPhotos(std::vector<PhotoPtr> photos, Library& library, fs::path folder) {
    auto batch = chain_.then([this, photos = std::move(photos), &library, folder = std::move(folder)]() mutable {
        return _exportBatch(std::move(photos), library, std::move(folder));
    });
    co_await batch;
}

QCoro::Task<> ExportService::exportPhotos(std::vector<PhotoPtr> photos, Library& library) {
    return exportPhotos(std::move(photos), library, folderFor(library));
}

QCoro::Task<> ExportService::_exportBatch(std::vector<PhotoPtr> photos, Library& library, fs::path folder) {
    if (photos.empty()) co_return;
    fs::create_directories(folder);

    const int count = int(photos.size());
    total_ += count;
    lastError_.reset();
    emit changed();

    std::shared_ptr<const Watermark> overlay;
    try {
        overlay = _overlay();
    } catch (...) {
        // None of the batch will run: its photos leave the count, so the progress returns to idle.
        total_ -= count;
        if (done_ >= total_) total_ = done_ = 0;
        emit changed();
        throw;
    }

    for (const PhotoPtr& photo : photos) {
        const QString name = photo->displayName();
        std::optional<QString> failure;
        try {
            const fs::path out = _outputPath(folder, *photo);
            QElapsedTimer stopwatch;
            stopwatch.start();
            // An edit made while the copy renders is not in it.
            Adjustments recipe = photo->adjustments();
            auto exported = _exportOne(photo, recipe, out.string(), overlay);
            co_await exported;
            std::error_code error;
            fs::remove(tracePath(), error);
            const QString outPath = QString::fromStdString(out.string());
            library.setExportedPath(*photo, outPath, std::move(recipe));
            if (onExported_) onExported_(photo, outPath, false, false);
            log(QStringLiteral("[export] ") + name + QStringLiteral(" -> ") + fileNameOf(out) + QStringLiteral(" in ") +
                QString::number(stopwatch.elapsed()) + QStringLiteral(" ms"));
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (failure) {
            lastError_ = name + QStringLiteral(": ") + *failure;
            log(QStringLiteral("[export] ") + name + QStringLiteral(" failed: ") + *failure);
            std::error_code error;
            fs::remove(tracePath(), error);
        }
        ++done_;
        emit changed();
    }
    if (done_ >= total_) {
        total_ = done_ = 0;
        emit changed();
    }
}

QCoro::Task<> ExportService::_exportOne(PhotoPtr photo, Adjustments recipe, std::string outPath,
                                        std::shared_ptr<const Watermark> overlay) {
    const char* kind = !overlay ? "Null" : dynamic_cast<const FrameOverlay*>(overlay.get()) ? "FrameOverlay" : "Watermark";
    _writeTraceHeader(*photo, kind);
    const std::string source = photo->path().string();
    // Read once for the photo, so that a retry carries the same without reading it again.
    auto reading = offThread([source] { return std::make_shared<const PhotoMetadata>(PhotoMetadata::read(source)); });
    const std::shared_ptr<const PhotoMetadata> metadata = co_await reading;
    bool outOfMemory = false;
    try {
        auto first = EditorEngine::exportFileInBackground(source, recipe, outPath, maxSide_,
                                                          tracePath().string(), overlay, metadata);
        co_await first;
    } catch (const std::exception& error) {
        if (!QString::fromUtf8(error.what()).contains(QStringLiteral("Insufficient memory"))) throw;
        outOfMemory = true;
    }
    if (!outOfMemory) co_return;
    log(QStringLiteral("[export] ") + photo->displayName() + QStringLiteral(": out of memory, retrying at ") +
        QString::number(kRetrySide) + QStringLiteral(" px"));
    auto retry = EditorEngine::exportFileInBackground(source, recipe, outPath, kRetrySide,
                                                      tracePath().string(), overlay, metadata);
    co_await retry;
}

void ExportService::_writeTraceHeader(const Photo& photo, const char* overlayKind) const {
    const std::string extension = photo.path().extension().string();
    const QString line = QStringLiteral("export ") + QString::fromStdString(extension) + QStringLiteral(" · size ") +
                         (maxSide_ == 0 ? QStringLiteral("full") : QString::number(maxSide_)) +
                         QStringLiteral(" · overlay ") + QLatin1String(overlayKind) + QStringLiteral(" · edits: ") +
                         editNames(photo.adjustments()) + QStringLiteral(" · free ?\n");
    // The trace grows line by line as the engine appends its stages, so it is written in
    // place; only its existence matters after a crash.
    fs::create_directories(supportFolder_);
    QFile trace(QString::fromStdString(tracePath().string()));
    if (trace.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        trace.write(line.toUtf8());
        trace.flush();
    }
}

fs::path ExportService::_outputPath(const fs::path& folder, const Photo& photo) {
    const QString extension = QStringLiteral(".jpg");
    std::string stem;
    if (naming_ == NamingMode::sequence) {
        const QString trimmed = prefix_.trimmed();
        // Operator text: it must not lead the file out of the folder or hide it, and it gives
        // way to the number, the extension and a free name's number.
        const QString prefix = QString::fromStdString(
            platform::SanitizeFileName((trimmed.isEmpty() ? kDefaultPrefix : trimmed).toStdString()));
        const QString number = QLatin1Char('_') + QString::number(sequence_).rightJustified(4, QLatin1Char('0'));
        const qsizetype after = fitted_name::utf8Size(number + extension) + fitted_name::kNumberRoom;
        stem = (fitted_name::fit(prefix, after) + number).toStdString();
        ++sequence_;
    } else {
        stem = photo.path().stem().string();
    }
    _save();
    return fs::path(platform::UniqueName(folder.string(), stem + extension.toStdString()));
}

std::optional<std::vector<std::uint8_t>> ExportService::_watermark() const {
    const QString text = watermarkText_.trimmed();
    if (!watermarkOn_ || text.isEmpty()) return std::nullopt;
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(kWatermarkFontSize));
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QSize size(int(std::ceil(metrics.horizontalAdvance(text))) + 2 * kWatermarkMargin,
                     int(std::ceil(metrics.height())) + 2 * kWatermarkMargin);
    const QPointF baseline(kWatermarkMargin, kWatermarkMargin + metrics.ascent());

    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0, kShadowAlpha));
        painter.drawText(baseline + QPointF(0, kShadowOffset), text);
    }
    blurLayer(shadow, kShadowBlur);

    QImage picture = shadow;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(baseline, text);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

std::shared_ptr<const Watermark> ExportService::_overlay() const {
    std::optional<Watermark> watermark;
    if (auto png = _watermark())
        watermark.emplace(std::move(*png), watermarkPosition_, watermarkSize_, watermarkOpacity_);
    if (frameOn_ && framePath_) {
        std::string frame;
        try {
            frame = regular_file::read(fs::path(framePath_->toStdString()));
        } catch (const std::exception& error) {
            // Exporting without the frame the operator switched on would look like success.
            throw std::runtime_error(
                l10n::tr("The frame image cannot be used: {error}", {{"error", QString::fromUtf8(error.what())}})
                    .toStdString());
        }
        return std::make_shared<const FrameOverlay>(std::vector<std::uint8_t>(frame.begin(), frame.end()),
                                                    std::move(watermark));
    }
    if (watermark) return std::make_shared<const Watermark>(std::move(*watermark));
    return nullptr;
}

std::optional<QByteArray> ExportService::frameBytes() const {
    if (!frameOn_ || !framePath_) return std::nullopt;
    try {
        return QByteArray::fromStdString(regular_file::read(fs::path(framePath_->toStdString())));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool ExportService::isFramePng(QByteArrayView bytes) {
    static constexpr char kSignature[] = {char(137), 'P', 'N', 'G', '\r', '\n', char(26), '\n'};
    if (bytes.size() <= 32 || !bytes.startsWith(QByteArrayView(kSignature, 8))) return false;
    const int colourType = static_cast<std::uint8_t>(bytes[25]);
    if (colourType == 4 || colourType == 6) return true;
    return colourType == 3 && bytes.first(std::min<qsizetype>(bytes.size(), 4096)).contains("tRNS");
}

QCoro::Task<> ExportService::importFrame(fs::path path) {
    const std::string bytes = regular_file::read(path);
    if (!isFramePng(QByteArrayView(bytes)))
        throw FormatError(l10n::tr(QStringLiteral("Choose a PNG with a transparent area for the photo")).toStdString());
    fs::create_directories(framesFolder());
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const fs::path copy = framesFolder() / ("frame-" + std::to_string(millis) + ".png");
    if (const std::optional<QString> error = atomic_writer::write(copy, QByteArrayView(bytes)))
        throw std::runtime_error(error->toStdString());
    const std::optional<QString> previous = framePath_;
    framePath_ = QString::fromStdString(copy.string());
    frameOn_ = true;
    _save();
    emit changed();
    if (previous && *previous != *framePath_ && liesDirectlyIn(previous->toStdString(), framesFolder())) {
        std::error_code error;
        fs::remove(previous->toStdString(), error);
    }
    co_return;
}

void ExportService::clearFrame() {
    const std::optional<QString> previous = framePath_;
    framePath_.reset();
    frameOn_ = false;
    _save();
    emit changed();
    // Only a copy of our own goes: a frame elsewhere is the operator's file.
    if (previous && liesDirectlyIn(previous->toStdString(), framesFolder())) {
        std::error_code error;
        fs::remove(previous->toStdString(), error);
    }
}
