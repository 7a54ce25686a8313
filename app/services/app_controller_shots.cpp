// The intake of the camera's shots, sample shots and the mirror of new shots.
#include <QFuture>
#include <qcoro/qcorofuture.h>
#include <system_error>
#include <utility>

#include "app/engine/engine_worker_pool.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/booth.h"
#include "app/services/looks/user_item_ids.h"
#include "app/support/fitted_name.h"
#include "platform/file_moves.h"

namespace fs = std::filesystem;

namespace {

QString shown(const fs::path& path) { return QString::fromStdString(path.string()); }

// Moves the file, copying it across file systems (the sample folder can be on another one).
void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error == std::errc::cross_device_link) {
        fs::copy_file(from, to);
        fs::remove(from);
    } else if (error) {
        throw fs::filesystem_error("Cannot move the sample shot", from, to, error);
    }
}

}  // namespace

void AppController::_onShot(const QString& received) {
    const fs::path path = received.toStdString();
    // Nothing to take in: the file is gone already.
    std::error_code notThere;
    if (!fs::is_regular_file(path, notThere)) return;
    // 1.
    const std::string base = path.stem().string();
    // A sample's companions share its name only until a file of another name comes (a later
    // photo can reuse it after a counter reset or a card change).
    if (_capturedBase && *_capturedBase != base) _capturedBase.reset();
    // 2.
    const bool awaiting = _capture && !_capture->future().isFinished();
    // 3.
    if (!hasImageExtension(path)) {
        if (awaiting || _capturedBase == base) {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
        return;
    }
    // 4.
    if (awaiting) {
        _capturedBase = base;
        _completeCapture(path);
        return;
    }
    // 5 to 9, one shot after another: a later shot never enters before an earlier one.
    arrivals_.push_back(path);
    if (!takingIn_) _takeInArrivals();
}

QCoro::Task<> AppController::_takeInArrivals() {
    const std::weak_ptr<const bool> alive = alive_;
    takingIn_ = true;
    while (!arrivals_.empty()) {
        // A shot that comes while a folder opens belongs to the folder open after it.
        auto settled = _foldersSettled();
        co_await settled;
        const fs::path path = std::move(arrivals_.front());
        arrivals_.pop_front();
        std::optional<QString> failure;
        try {
            // Shots are framed, judged and queued in the order they came, too.
            if (PhotoPtr photo = _takeIn(path)) {
                auto finishing = _finishShot(std::move(photo));
                co_await finishing;
            }
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        if (alive.expired()) co_return;
        // The shot stays where its intake left it, listed when it got that far; the next
        // ones go on.
        if (failure)
            camera_.note(l10n::tr("Could not add {name}: {error}",
                                  {{"name", QString::fromStdString(path.filename().string())}, {"error", *failure}}));
    }
    takingIn_ = false;
}

PhotoPtr AppController::_takeIn(const fs::path& received) {
    // Saved into a folder that is no longer open (during a switch, or after a failed change
    // of destination): it stays there, so that its edit is never recorded in another
    // folder's record.
    std::error_code differs;
    const std::optional<fs::path>& folder = library_.folder();
    if (!folder || !fs::equivalent(received.parent_path(), *folder, differs)) {
        camera_.note(l10n::tr("Not added to the open folder: {path}", {{"path", shown(received)}}));
        return nullptr;
    }
    // 5.
    const fs::path path = _rename(received);
    // 6.
    const PhotoPtr previous = library_.photos().empty() ? nullptr : library_.photos().front();
    // 7.
    Library::AddOptions options = _nextEffect(previous.get());
    // 8.
    if (tetherSettings_.mirror()) options.adjustments = options.adjustments.copyWith({.flipHorizontal = true});
    // 9.
    options.select = tetherSettings_.preview() == TetherPreview::locateLatest;
    return library_.add(path, std::move(options));
}

QCoro::Task<> AppController::_finishShot(PhotoPtr photo) {
    const std::weak_ptr<const bool> alive = alive_;
    // 10.
    booth().shotArrived(photo->path());
    // 11.
    if (const std::optional<FrameStyle> style = tetherSettings_.autoFrame()) {
        auto framing = autoFrame(photo, *style);
        co_await framing;
        if (alive.expired()) co_return;
    }
    // 12.
    if (qualityFilter_.enabled()) {
        auto checking = checkQuality(photo);
        co_await checking;
        if (alive.expired()) co_return;
    }
    // 13. A held-back shot is still exported when shots are, but nothing of it goes to Drive.
    const bool held = qualityFilter_.holds(*photo);
    // 14. The exported-copy callback queues the edited copy.
    if (!held) drive_.shotArrived(photo->path());
    const bool editedToDrive =
        !held && drive_.autoUpload() && drive_.what() != DriveUploadWhat::originals && photo->isEdited();
    if (exportService_.autoExportShots() || editedToDrive) exportService_.exportPhotos({photo}, library_);
}

fs::path AppController::_rename(const fs::path& path) {
    const QString base = QString::fromStdString(path.stem().string());
    const std::string extension = path.extension().string();
    const QString name = tetherSettings_.nameFor(base, qsizetype(extension.size()) + fitted_name::kNumberRoom);
    if (name == base) return path;
    std::string renamed;
    const std::string wanted = name.toStdString() + extension;
    if (const int error = platform::MoveToFreeName(path.string(), path.parent_path().string(), wanted, renamed)) {
        camera_.note(l10n::tr("Could not rename {name}: {error}",
                              {{"name", QString::fromStdString(path.filename().string())},
                               {"error", QString::fromStdString(std::generic_category().message(error))}}));
        return path;
    }
    return renamed;
}

Library::AddOptions AppController::_nextEffect(const Photo* previous) const {
    switch (tetherSettings_.nextEffect()) {
    case TetherNextEffect::look:
        if (std::optional<Adjustments> look = presets_.autoAdjustments())
            return {.adjustments = std::move(*look), .intensity = presets_.autoIntensity(),
                    .lookId = presets_.autoLookId()};
        return {};
    case TetherNextEffect::syncPrevious:
        if (previous)
            return {.adjustments = previous->adjustments().copyWith({.liquify = false}),
                    .intensity = previous->intensity(), .lookId = previous->lookId()};
        return {};
    case TetherNextEffect::none: return {};
    }
    return {};
}

QCoro::Task<std::optional<fs::path>> AppController::captureSample(fs::path folder) {
    // 1.
    const Shutter& release = shutter();
    if (_capture || release.countdown() || release.busy()) co_return std::nullopt;
    // 2. Held here as well, so a controller destroyed meanwhile leaves this wait suspended.
    const auto capture = std::make_shared<CaptureWaiter>();
    capture->start();
    _capture = capture;
    try {
        // 3.
        auto fired = camera_.capture();
        const std::optional<QString> error = co_await fired;
        if (error) {
            camera_.note(l10n::tr("Sample shot: {error}", {{"error", *error}}));
            _capture.reset();
            co_return std::nullopt;
        }
        // 4. The photo may have come before the camera's answer.
        if (!capture->future().isFinished())
            sampleLimit_->start(sampleTimeLimit, [this] { _completeCapture(std::nullopt); });
        QFuture<std::optional<fs::path>> arrival = capture->future();
        const std::optional<fs::path> shot = co_await arrival;
        if (!shot) {
            _capture.reset();
            co_return std::nullopt;
        }
        // 5. to 7.
        fs::create_directories(folder);
        const fs::path target = folder / ("sample-" + std::to_string(UserItemIds::systemMicroseconds()) +
                                          shot->extension().string());
        moveFile(*shot, target);
        _capture.reset();
        co_return target;
    } catch (...) {
        // 8.
        _capture.reset();
        throw;
    }
}

void AppController::_completeCapture(std::optional<fs::path> path) {
    if (!_capture || _capture->future().isFinished()) return;
    sampleLimit_->cancel();
    _capture->addResult(std::move(path));
    _capture->finish();
}

QCoro::Task<bool> AppController::autoFrame(PhotoPtr photo, FrameStyle style) {
    // 1.
    EngineWorkerPool* pool = EngineWorkerPool::current();
    if (!pool) co_return false;
    const std::weak_ptr<const bool> alive = alive_;
    std::optional<CropFrame> frame;
    try {
        auto framing = pool->run(AutoFrameJob{photo->path().string(), photo->adjustments(), style});
        frame = co_await framing;
    } catch (const std::exception&) {
        co_return false;
    }
    if (!frame || alive.expired()) co_return false;
    // 2. Only the framing changes: an edit made meanwhile stays.
    library_.setAdjustments(*photo,
                            photo->adjustments().copyWith(
                                {.crop = cropRatio(style), .frame = std::vector<double>(frame->begin(), frame->end())}),
                            l10n::tr("Auto frame: {style}", {{"style", label(style)}}));
    co_return true;
}

void AppController::mirror(const std::vector<PhotoPtr>& photos) {
    for (const PhotoPtr& photo : photos) {
        const bool flipped = photo->adjustments().fields().flipH;
        library_.setAdjustments(*photo, photo->adjustments().copyWith({.flipHorizontal = !flipped}),
                                l10n::tr("Mirror"));
    }
}

QString AppController::editedKey(const Photo& photo) { return editedKey(photo, photo.adjustments()); }

QString AppController::editedKey(const Photo& photo, const Adjustments& recipe) {
    return DriveUploader::editedKey(photo.path(), recipe.jsonText());
}
