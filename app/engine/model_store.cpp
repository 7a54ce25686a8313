#include "app/engine/model_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <array>

#include "app/support/atomic_writer.h"
#include "app/support/off_thread.h"

namespace fs = std::filesystem;

namespace {

// In copy order: the face detector, the person segmenter, the eraser's inpainting network.
constexpr std::array<const char*, 3> kModelFiles = {"yunet.onnx", "selfie_multiclass.onnx",
                                                    "migan_512.onnx"};

std::optional<QByteArray> wholeFile(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool holdsLength(const fs::path& file, qsizetype length) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return !error && size == std::uintmax_t(length);
}

}  // namespace

fs::path ModelStore::programAssets() {
    return fs::path(QCoreApplication::applicationDirPath().toStdString()) / "assets";
}

fs::path ModelStore::applicationSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

QCoro::Task<std::optional<fs::path>> ModelStore::prepare(fs::path assets, fs::path supportFolder) {
    if (supportFolder.empty()) co_return std::nullopt;
    auto copying = offThread([assets = std::move(assets), target = supportFolder / "models"] {
        return _copyModels(assets, target);
    });
    co_return co_await copying;
}

std::optional<fs::path> ModelStore::_copyModels(const fs::path& assets, const fs::path& target) {
    std::error_code error;
    fs::create_directories(target, error);
    if (error) return std::nullopt;
    for (const char* name : kModelFiles) {
        const auto bytes = wholeFile(assets / "models" / name);
        if (!bytes) return std::nullopt;
        const fs::path file = target / name;
        if (holdsLength(file, bytes->size())) continue;
        if (atomic_writer::write(file, *bytes)) return std::nullopt;
    }
    return target;
}
