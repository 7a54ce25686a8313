#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <vector>

#include "app/models/photo.h"
#include "app/services/settings/settings_store.h"
#include "app/support/task_chain.h"

class Library;
class Watermark;

// How exported files are named: after the source file, or prefix + "_" + a four-digit number.
enum class NamingMode { original, sequence };

// A file that cannot be taken for what it was offered as; the message is for the operator.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns edited photos into JPEG files (quality 100) in an export folder, one batch at a time,
// each photo rendered by the engine's background workers, with the watermark and frame of
// the settings ("export." keys). A photo that fails is skipped and named in `lastError`; the
// others go on. While a photo renders, "export-trace.txt" in the application-support folder
// tells what it was, so that an export that killed the program is reported at the next
// start. `changed` follows every change of the settings and of the progress. UI thread only.
class ExportService : public QObject {
    Q_OBJECT
public:
    // Told of each exported photo with its output path; `replace` and `force` are false.
    using Exported = std::function<void(const PhotoPtr& photo, const QString& outputPath, bool replace, bool force)>;

    // The fields given change; the others keep their values (so no update clears the folder).
    struct Update {
        std::optional<QString> outputFolder = std::nullopt;
        std::optional<int> maxSide = std::nullopt;
        std::optional<NamingMode> naming = std::nullopt;
        std::optional<QString> prefix = std::nullopt;
        std::optional<bool> autoExportShots = std::nullopt;
    };
    struct WatermarkUpdate {
        std::optional<bool> enabled = std::nullopt;
        std::optional<QString> text = std::nullopt;
        std::optional<int> position = std::nullopt;
        std::optional<double> size = std::nullopt;
        std::optional<double> opacity = std::nullopt;
    };

    // Frames and the trace go under `supportFolder`.
    explicit ExportService(std::filesystem::path supportFolder, QObject* parent = nullptr);
    // On the program's application-support folder.
    explicit ExportService(QObject* parent = nullptr);
    ~ExportService() override;

    const std::optional<QString>& outputFolder() const { return outputFolder_; }
    int maxSide() const { return maxSide_; }
    NamingMode naming() const { return naming_; }
    const QString& prefix() const { return prefix_; }
    qint64 sequence() const { return sequence_; }
    bool autoExportShots() const { return autoExportShots_; }
    bool watermarkOn() const { return watermarkOn_; }
    const QString& watermarkText() const { return watermarkText_; }
    int watermarkPosition() const { return watermarkPosition_; }
    double watermarkSize() const { return watermarkSize_; }
    double watermarkOpacity() const { return watermarkOpacity_; }
    bool frameOn() const { return frameOn_; }
    const std::optional<QString>& framePath() const { return framePath_; }

    // Photos of the running batch and those finished; both 0 when idle.
    int total() const { return total_; }
    int done() const { return done_; }
    // File name, ": " and the error of the batch's last failed photo.
    const std::optional<QString>& lastError() const { return lastError_; }

    void setOnExported(Exported callback) { onExported_ = std::move(callback); }

    // Keeps `store`, takes what it holds, drops the legacy quality keys, notifies, and
    // reports an export that did not finish in the last run.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    void update(const Update& update);
    void useDefaultFolder();
    void updateWatermark(const WatermarkUpdate& update);
    // `path`, when given, replaces the frame's path.
    void updateFrame(bool on, std::optional<QString> path = std::nullopt);

    // The chosen folder, else "Export" in the library's folder (in "." without one).
    std::filesystem::path folderFor(const Library& library) const;

    // Appends a batch to the chain of exports and completes when it is done; a failure of
    // the batch as a whole (the folder, the overlay) reaches the caller, and the batches
    // after it still run. The batch goes into `folder` however long it waits its turn.
    QCoro::Task<> exportPhotos(std::vector<PhotoPtr> photos, Library& library, std::filesystem::path folder);
    // Into `folderFor(library)` as it is at the call.
    QCoro::Task<> exportPhotos(std::vector<PhotoPtr> photos, Library& library);

    // The frame picture's bytes when the frame is on and its file can be read.
    std::optional<QByteArray> frameBytes() const;
    // Copies a PNG with transparency into the application-support folder's "frames" as the
    // new frame and switches it on. Throws FormatError "Choose a PNG with a transparent area
    // for the photo" for any other file, regular_file::ReadError when it cannot be read.
    QCoro::Task<> importFrame(std::filesystem::path path);
    // Drops the frame; its file goes too when it is one of ours.
    void clearFrame();
    // A PNG longer than 32 bytes with alpha: grey or colour with alpha, or a palette with a
    // "tRNS" chunk within the first 4096 bytes.
    static bool isFramePng(QByteArrayView bytes);

    std::filesystem::path tracePath() const { return supportFolder_ / "export-trace.txt"; }
    std::filesystem::path framesFolder() const { return supportFolder_ / "frames"; }

signals:
    void changed();

private:
    QCoro::Task<> _exportBatch(std::vector<PhotoPtr> photos, Library& library, std::filesystem::path folder);
    // One photo rendered from `recipe` and written, with one retry at 2048 pixels when memory
    // runs out.
    QCoro::Task<> _exportOne(PhotoPtr photo, Adjustments recipe, std::string outPath,
                             std::shared_ptr<const Watermark> overlay);
    // The watermark and frame of the settings, made once for a batch; none without either.
    std::shared_ptr<const Watermark> _overlay() const;
    // The watermark text drawn as a PNG, or none when it is off or blank.
    std::optional<std::vector<std::uint8_t>> _watermark() const;
    // The next free output path; a sequence name takes the next number.
    std::filesystem::path _outputPath(const std::filesystem::path& folder, const Photo& photo);
    void _writeTraceHeader(const Photo& photo, const char* overlayKind) const;
    void _reportUnfinished();
    void _save();

    std::filesystem::path supportFolder_;
    SettingsStore* store_ = nullptr;

    std::optional<QString> outputFolder_;
    int maxSide_ = 0;
    NamingMode naming_ = NamingMode::original;
    QString prefix_ = QStringLiteral("Session");
    qint64 sequence_ = 1;
    bool autoExportShots_ = false;
    bool watermarkOn_ = false;
    QString watermarkText_ = QStringLiteral("© Orvela");
    int watermarkPosition_ = 8;
    double watermarkSize_ = 0.22;
    double watermarkOpacity_ = 0.7;
    std::optional<QString> framePath_;
    bool frameOn_ = false;

    int total_ = 0;
    int done_ = 0;
    std::optional<QString> lastError_;
    Exported onExported_;
    TaskChain chain_;
};
