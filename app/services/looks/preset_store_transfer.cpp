// Looks in and out of the program: the presets file, and looks made from Lightroom presets and
// .cube files, each with its colour in a new look file of the looks folder.
#include <QDebug>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "app/engine/lightroom_preset.h"
#include "app/services/looks/preset_store.h"
#include "app/services/looks/presets_file.h"
#include "app/support/atomic_writer.h"
#include "app/support/off_thread.h"
#include "app/support/regular_file.h"

namespace fs = std::filesystem;

namespace {

// What one converted file gives a new look, its table already in its look file.
struct Conversion {
    QString name;
    double grain = 0;
    double vignette = 0;
    double clarity = 0;
    QStringList ignored;
};

void writeNewFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    const auto error = atomic_writer::writeNew(
        file, QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (error) throw std::runtime_error(error->toStdString());
}

Conversion convertInto(const QString& path, const fs::path& lookFile) {
    const std::string bytes = regular_file::read(path.toStdString());
    Conversion conversion;
    std::vector<std::uint8_t> table;
    if (path.toLower().endsWith(QLatin1String(".cube"))) {
        table = Lut3d::parseCube(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toStdString()).encode();
        conversion.name = QFileInfo(path).completeBaseName();
    } else {
        const LightroomPreset preset = LightroomPreset::parse(QByteArrayView(bytes), path);
        table = preset.bake().encode();
        conversion = {preset.name(), preset.grain(), preset.vignette(), preset.clarity(), preset.ignored()};
    }
    writeNewFile(lookFile, table);
    return conversion;
}

// The look files the user's looks use, each under the base name it has, and the looks with
// their `lut` ending in the key their file was entered under. A look whose file is gone (or is
// no regular file, which could block the export or never end) keeps its path and enters none.
struct ExportedLooks {
    std::vector<Preset> looks;
    std::vector<std::pair<std::string, QByteArray>> files;

    void add(const Preset& look) {
        const std::string& lut = look.adjustments().fields().lut;
        std::optional<QByteArray> bytes = lut.empty() ? std::nullopt : fileBytes(lut);
        if (!bytes) {
            looks.push_back(look);
            return;
        }
        const std::string key = keyFor(fs::path(lut).filename().string(), *bytes);
        const std::string exported = (fs::path(lut).parent_path() / key).string();
        looks.emplace_back(look.id(), look.storedName(), look.category(),
                           look.adjustments().copyWith({.lut = exported}), look.fields());
    }

private:
    static std::optional<QByteArray> fileBytes(const std::string& path) {
        using Kind = regular_file::ReadError::Kind;
        try {
            return QByteArray::fromStdString(regular_file::read(path));
        } catch (const regular_file::ReadError& error) {
            if (error.kind() == Kind::missing || error.kind() == Kind::notRegular) return std::nullopt;
            throw;
        }
    }

    // The file's base name when free or holding the same bytes, else the first free or equal
    // "stem-N.ext": two different files of one name must not give one look the other's colours.
    std::string keyFor(const std::string& name, const QByteArray& bytes) {
        const std::size_t dot = name.rfind('.');
        const bool hasExtension = dot != std::string::npos && dot > 0;
        const std::string stem = hasExtension ? name.substr(0, dot) : name;
        const std::string extension = hasExtension ? name.substr(dot) : std::string();
        for (int n = 0;; ++n) {
            const std::string key = n == 0 ? name : stem + "-" + std::to_string(n) + extension;
            const auto entry = std::find_if(files.begin(), files.end(), [&key](const auto& file) { return file.first == key; });
            if (entry == files.end()) {
                files.emplace_back(key, bytes);
                return key;
            }
            if (entry->second == bytes) return key;
        }
    }
};

QString importedId(qint64 microseconds, std::size_t index) {
    return QStringLiteral("mine-%1-%2").arg(microseconds).arg(index);
}

// Whether an earlier import (of this run or another) made ids of that microsecond.
std::function<bool(qint64)> importedBefore(const std::vector<Preset>& looks) {
    return [&looks](qint64 microseconds) {
        const QString prefix = QStringLiteral("mine-%1-").arg(microseconds);
        return std::any_of(looks.begin(), looks.end(), [&prefix](const Preset& look) { return look.id().startsWith(prefix); });
    };
}

}  // namespace

QCoro::Task<int> PresetStore::exportMine(QString path) {
    auto exporting = offThread([looks = userLooks_, path] {
        ExportedLooks exported;
        for (const Preset& look : looks) exported.add(look);
        const std::string text = presets_file::text(exported.looks, exported.files);
        if (const auto error = atomic_writer::write(path.toStdString(), QByteArrayView(text)))
            throw std::runtime_error(error->toStdString());
        return int(looks.size());
    });
    const int written = co_await exporting;
    co_return written;
}

QCoro::Task<int> PresetStore::importFrom(QString path) {
    auto reading = offThread([path] { return presets_file::read(regular_file::read(path.toStdString())); });
    presets_file::Content content = co_await reading;
    const qint64 microseconds = ids_.nextMicroseconds(importedBefore(userLooks_));

    // The exporting machine's base name -> the new look file.
    std::map<std::string, std::string> newPaths;
    if (!content.files.empty()) {
        auto folderTask = _looksDir();
        const fs::path folder = co_await folderTask;
        // Every file is written, or none stays: a look of this import must not lose its colours
        // to a file that failed, nor a failed import leave files no look uses.
        auto writing = offThread([folder, microseconds, files = std::move(content.files)] {
            std::map<std::string, std::string> written;
            for (std::size_t i = 0; i < files.size(); ++i) {
                const fs::path file = folder / QStringLiteral("mine-%1-t%2.ovlut").arg(microseconds).arg(i).toStdString();
                try {
                    writeNewFile(file, files[i].table.encode());
                } catch (...) {
                    std::error_code ignored;
                    for (const auto& [key, done] : written) fs::remove(done, ignored);
                    throw;
                }
                written[files[i].key] = file.string();
            }
            return written;
        });
        newPaths = co_await writing;
    }

    std::vector<Preset> looks;
    for (const presets_file::Look& look : content.looks) {
        const std::string& lut = look.adjustments.fields().lut;
        const auto moved = lut.empty() ? newPaths.end() : newPaths.find(fs::path(lut).filename().string());
        const Adjustments recipe = moved == newPaths.end() ? look.adjustments : look.adjustments.copyWith({.lut = moved->second});
        looks.emplace_back(importedId(microseconds, looks.size()), look.name, PresetCategory::mine, recipe);
    }
    _append(looks);
    co_return int(looks.size());
}

QCoro::Task<LookImport> PresetStore::importLightroom(QStringList paths) {
    auto folderTask = _looksDir();
    const fs::path folder = co_await folderTask;
    const qint64 microseconds = ids_.nextMicroseconds(importedBefore(userLooks_));
    LookImport result;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        const QString id = importedId(microseconds, std::size_t(i));
        const fs::path lookFile = folder / (id + QStringLiteral(".ovlut")).toStdString();
        try {
            auto converting = offThread([path, lookFile] { return convertInto(path, lookFile); });
            const Conversion conversion = co_await converting;
            const Adjustments recipe = Adjustments().copyWith({.grain = conversion.grain,
                                                               .vignette = conversion.vignette,
                                                               .lut = lookFile.string(),
                                                               .lutAmount = 1.0,
                                                               .clarity = conversion.clarity});
            result.imported.emplace_back(id, conversion.name, PresetCategory::mine, recipe);
            for (const QString& name : conversion.ignored)
                if (!result.ignored.contains(name)) result.ignored << name;
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("[looks] cannot import %1: %2").arg(path, QString::fromUtf8(error.what()));
            result.failed << QFileInfo(path).fileName();
        }
    }
    if (!result.imported.empty()) _append(result.imported);
    co_return result;
}

QCoro::Task<fs::path> PresetStore::_looksDir() {
    auto making = offThread([] {
        const fs::path folder =
            fs::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) / "looks";
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) throw std::runtime_error("Could not make the looks folder " + folder.string() + ": " + error.message());
        return folder;
    });
    const fs::path folder = co_await making;
    co_return folder;
}

void PresetStore::_append(const std::vector<Preset>& looks) {
    userLooks_.insert(userLooks_.end(), looks.begin(), looks.end());
    _save();
}
