// Booth strips and slot-frame prints composed from the library's photos.
#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>
#include <system_error>

#include "app/engine/booth_strip.h"
#include "app/engine/editor_engine.h"
#include "app/engine/slot_frame_print.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/support/await_all.h"
#include "app/support/free_name_file.h"

namespace fs = std::filesystem;

namespace {

// The photos are rendered no larger for a sheet: a 6 x 4 inch print at 300 dpi and then some.
constexpr int kSheetRenderSide = 4800;

// The print's outcome is the print service's to show.
QCoro::Task<> printIgnoringFailure(PrintService& print, QString path) {
    try {
        auto printing = print.printImage(path);
        co_await printing;
    } catch (const std::exception&) {
    }
}

}  // namespace

QCoro::Task<fs::path> AppController::composeStripFor(std::vector<PhotoPtr> photos, StripLayout layout,
                                                     QColor background, std::optional<QString> caption,
                                                     std::optional<fs::path> framePath, bool share) {
    auto composing = _composeSheet(
        std::move(photos),
        [=](std::vector<fs::path> renders) {
            return booth_strip::composeStrip(background, caption, framePath, std::move(renders), layout);
        },
        share);
    co_return co_await composing;
}

QCoro::Task<fs::path> AppController::composeSlotFrameFor(std::vector<PhotoPtr> photos, SlotFrame slotFrame,
                                                         std::optional<FrameText> text) {
    auto composing = _composeSheet(
        std::move(photos),
        [slotFrame = std::move(slotFrame), text = std::move(text)](std::vector<fs::path> renders) {
            std::error_code unknown;
            if (!slotFrame.path() || !fs::is_regular_file(slotFrame.path()->toStdString(), unknown))
                throw std::logic_error(l10n::tr(QStringLiteral("The frame is not on this computer")).toStdString());
            return slot_frame_print::composeSlotFrame(slotFrame.path()->toStdString(), slotFrame.width(),
                                                      slotFrame.height(), std::move(renders), slotFrame.slotRects(),
                                                      text, slotFrame.tilts());
        },
        false);
    co_return co_await composing;
}

fs::path AppController::sheetFolderIn(const fs::path& folder) {
    return folder / QStringLiteral("Ảnh in").normalized(QString::NormalizationForm_C).toStdString();
}

QCoro::Task<> AppController::shareStrip(fs::path path) {
    // Filed with the working folder's photos, as an edited copy of a photo of its name there.
    const QString key = QStringLiteral("strip:") + QString::fromStdString(path.filename().string());
    const fs::path besidePhotos = path.parent_path().parent_path() / path.filename();
    auto queued = drive_.editedSaved(path, key, besidePhotos);
    co_await queued;
}

QCoro::Task<fs::path> AppController::_composeSheet(std::vector<PhotoPtr> photos, SheetComposer compose, bool share) {
    // 1.
    if (photos.empty()) throw booth_strip::ArgumentError("photos", l10n::tr(QStringLiteral("No photos")));
    if (!library_.folder())
        throw std::logic_error(l10n::tr(QStringLiteral("No folder is open")).toStdString());
    const fs::path working = *library_.folder();

    // 2. Removed with everything in it when this call ends, however it ends.
    const QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/strip-XXXXXX"));
    if (!temporary.isValid()) throw std::runtime_error(temporary.errorString().toStdString());

    // 3.
    std::vector<fs::path> renders;
    std::vector<QCoro::Task<>> rendering;
    for (const PhotoPtr& photo : photos) {
        renders.push_back(fs::path(temporary.path().toStdString()) / (std::to_string(renders.size()) + ".jpg"));
        rendering.push_back(EditorEngine::exportFileInBackground(photo->path().string(), photo->adjustments(),
                                                                 renders.back().string(), kSheetRenderSide));
    }
    auto rendered = awaitAll(std::move(rendering));
    co_await rendered;

    // 4.
    auto composing = compose(std::move(renders));
    const std::vector<std::uint8_t> sheet = co_await composing;

    // 5. and 6.
    const fs::path folder = sheetFolderIn(working);
    fs::create_directories(folder);
    const std::string name =
        "Strip " + clock_.now().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")).toStdString() + ".jpg";
    const fs::path path =
        writeUnderFreeName(folder, name, QByteArrayView(sheet.data(), qsizetype(sheet.size())),
                           QStringLiteral(".Strip-XXXXXX.part"));

    // 7.
    if (share) {
        auto sharing = shareStrip(path);
        co_await sharing;
        if (print_.autoPrint()) printIgnoringFailure(print_, QString::fromStdString(path.string()));
    }
    // 8. and 9.
    co_return path;
}
