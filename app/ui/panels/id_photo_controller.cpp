/*
 * Holds the ID photo settings and turns them into previews and saved files. Changes arrive through
 * update, which emits changed; a listener then calls refresh, which compares a key of everything
 * that shapes the picture and starts the delay only when it differs. _render then runs the app's
 * ID photo rendering as a coroutine and publishes the result with another changed. Since that
 * coroutine can outlast the controller, it checks alive_ before touching it, and generation_ lets
 * a newer request displace an older one.
 */
#include "app/ui/panels/id_photo_controller.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <chrono>
#include <string>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/support/single_shot_scheduler.h"
#include "app/ui/file_choosers.h"

namespace fs = std::filesystem;

namespace {

// The 4 × 6 in portrait sheet less a gap at each edge, and the gap between copies.
constexpr double kSheetWidthMm = 98.6;
// 6 in are 152.4 mm. One 3 mm gap comes off here and capacity counts another with each copy, which
// together leaves a gap at both edges.
constexpr double kSheetHeightMm = 149.4;
constexpr double kGapMm = 3;

// QTemporaryDir fills in the X's with a unique suffix and deletes the folder when the last holder
// of the pointer lets go.
std::shared_ptr<QTemporaryDir> makePreviewFolder() {
    auto folder = std::make_shared<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvela-id-XXXXXX"));
    // Only this user may plant or read a preview there, whatever the umask.
    if (folder->isValid())
        QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

// A file that can't be opened yields empty bytes; removal is tried either way.
QByteArray readAndRemove(const fs::path& file) {
    QFile written(QString::fromStdString(file.string()));
    QByteArray bytes;
    if (written.open(QIODevice::ReadOnly)) bytes = written.readAll();
    written.close();
    written.remove();
    return bytes;
}

}  // namespace

IdPhotoController::IdPhotoController(AppController& app, QObject* parent)
    : QObject(parent), app_(app), debounce_(app.makeTimer()), previews_(makePreviewFolder()) {}

// The timer's callback holds a bare pointer to this controller, so it must not fire afterwards.
IdPhotoController::~IdPhotoController() { debounce_->cancel(); }

fs::path IdPhotoController::previewFolder() const { return fs::path(previews_->path().toStdString()); }

// Each copy takes its size plus one gap. A 35 × 45 mm photo gives 98.6 / 38 = 2 across and 149.4 /
// 48 = 3 down, so 6. A size too large for the sheet still counts as 1, which keeps the clamp in
// update valid.
int IdPhotoController::capacity(const IdPhotoSpec& spec) {
    const int across = int(std::floor(kSheetWidthMm / (spec.widthMm() + kGapMm)));
    const int down = int(std::floor(kSheetHeightMm / (spec.heightMm() + kGapMm)));
    return std::max(1, across * down);
}

// Only the size's name is reduced to letters, digits and underscores; the photo's stem stays as it
// is. Photo "a-1" with a size named "US visa" gives "a-1_US_visa.jpg", or "a-1_US_visa_sheet.jpg"
// in sheet mode.
QString IdPhotoController::suggestedName(const Photo& photo) const {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString name = QString::fromStdString(photo.path().stem().string()) + QLatin1Char('_') +
                   QString::fromUtf8(spec_.name()).replace(others, QStringLiteral("_"));
    if (sheetMode()) name += QStringLiteral("_sheet");
    return name + QStringLiteral(".jpg");
}

// The order matters: a new category picks its first size, an explicit size then overrides that,
// and the copies are clamped last against the final size. With 6 copies set, a size that fits 4
// brings them down to 4.
void IdPhotoController::update(const IdPhotoChange& change) {
    if (change.tab) tab_ = *change.tab;
    if (change.category && *change.category != category_) {
        category_ = *change.category;
        for (const IdPhotoSpec& spec : IdPhotoSpec::all()) {
            if (spec.category() != category_) continue;
            spec_ = spec;
            break;
        }
        showAll_ = false;
    }
    if (change.spec) spec_ = *change.spec;
    if (change.background) background_ = *change.background;
    if (change.angle) angle_ = *change.angle;
    copies_ = std::clamp(change.copies.value_or(copies_), 1, capacity());
    if (change.showAll) showAll_ = *change.showAll;
    savedPath_.reset();
    emit changed();
}

void IdPhotoController::refresh(const PhotoPtr& photo) {
    if (!photo) return;
    // The copies enter as they would be output, so moving between the first two tabs keeps the
    // key, while opening the print tab with 6 copies changes it.
    const QString key = QStringList{QString::fromStdString(photo->path().string()),
                                    QString::number(photo->revision()),
                                    QString::number(photo->adjustments().hash()),
                                    QString::fromUtf8(spec_.name()),
                                    QString::number(background_),
                                    QString::number(angle_),
                                    QString::number(_outputCopies())}
                            .join(QLatin1Char('|'));
    if (key == lastKey_) return;
    // Stored on request, not on success, so a failed preview isn't tried again until something in
    // the key changes.
    lastKey_ = key;
    debounce_->start(kDebounce, [this, photo] { _render(photo); });
}

// Reads the settings when the delay ends, not when the preview was requested.
void IdPhotoController::_render(PhotoPtr photo) {
    const int generation = ++generation_;
    // Without its own folder a preview is written nowhere else.
    if (!previews_->isValid()) {
        preview_ = previews_->errorString();
        emit changed();
        return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const fs::path output = previewFolder() / ("caprivo_id_" + std::to_string(now.count()) + ".jpg");
    // The lambda captures nothing: a coroutine's parameters live in its frame, whereas captures
    // would go with the temporary lambda. The folder parameter keeps the folder in place until the
    // file is read.
    [](IdPhotoController* self, std::weak_ptr<const bool> alive, [[maybe_unused]] std::shared_ptr<QTemporaryDir> folder,
       int generation, QCoro::Task<fs::path> rendering, fs::path output) -> QCoro::Task<> {
        Preview result;
        try {
            const fs::path written = co_await rendering;
            result = readAndRemove(written);
        } catch (const std::exception& error) {
            result = QString::fromUtf8(error.what());
        }
        // A rendering that wrote its file after failing elsewhere leaves nothing behind.
        std::error_code absent;
        fs::remove(output, absent);
        // alive must be tested first, since reading generation_ needs the controller to exist.
        if (alive.expired() || generation != self->generation_) co_return;
        self->preview_ = std::move(result);
        emit self->changed();
    }(this, alive_, previews_, generation,
      app_.idPhoto(std::move(photo), spec_, background_, output, _outputCopies(), angle_), output);
}

// The photo must not be null, as its name is read at once.
QCoro::Task<> IdPhotoController::save(PhotoPtr photo, QWidget* chooserParent) {
    const bool sheet = sheetMode();
    const std::optional<fs::path> chosen =
        pickSaveLocation(chooserParent, suggestedName(*photo), {{QStringLiteral("JPEG"), {QStringLiteral("jpg")}}});
    if (!chosen) co_return;
    const std::weak_ptr<const bool> alive = alive_;
    std::optional<QString> failure;
    try {
        co_await app_.idPhoto(std::move(photo), spec_, background_, *chosen, sheet ? copies_ : 1, angle_);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    // The operator picked a file: a save that wrote nothing says why.
    if (failure)
        throw std::runtime_error(l10n::tr(QStringLiteral("Could not save {name}: {error}"),
                                          {{"name", QString::fromStdString(chosen->filename().string())},
                                           {"error", *failure}})
                                     .toStdString());
    // The controller may have gone during the rendering, so its members are written only after
    // this check.
    if (alive.expired()) co_return;
    savedPath_ = *chosen;
    emit changed();
}
