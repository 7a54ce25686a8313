#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/models/adjustments.h"
#include "app/models/edit_record_entry.h"
#include "app/models/quality_issue.h"

class Library;

// One image file of the library. Every screen and service holding it sees the same object;
// only the library changes what it records, so that each change is saved and can be undone.
class Photo {
public:
    Photo(std::filesystem::path path, QDateTime modified, EditRecordEntry recorded = {})
        : path_(std::move(path)), modified_(std::move(modified)), recorded_(std::move(recorded)) {}

    // The full path of the file, its bytes exactly as on disk (a name from a card written
    // in a legacy code page need not be UTF-8): the photo's identity within the library and
    // the one path to open the file by.
    const std::filesystem::path& path() const { return path_; }
    // The path and the file name as shown, bytes that are not UTF-8 replaced by U+FFFD; never
    // for opening the file.
    QString displayPath() const { return shown(path_); }
    QString displayName() const { return shown(path_.filename()); }
    // The file's last-modified time when listed, or the moment it was added.
    const QDateTime& modified() const { return modified_; }
    const Adjustments& adjustments() const { return recorded_.adjustments; }
    const std::optional<QString>& lookId() const { return recorded_.lookId; }
    double intensity() const { return recorded_.intensity; }
    int rating() const { return recorded_.rating; }
    bool marked() const { return recorded_.marked; }
    const std::optional<std::vector<QualityIssue>>& issues() const { return recorded_.issues; }
    bool uploadAnyway() const { return recorded_.uploadAnyway; }
    // Everything the edit record keeps of this photo.
    const EditRecordEntry& recorded() const { return recorded_; }

    bool isEdited() const { return !recorded_.adjustments.isIdentity(); }

    // How often the source pixels (liquify field, eraser result) changed during this run.
    int revision() const { return revision_; }

    // The latest exported edited copy and the recipe it was rendered from, set together by
    // the export service; they live for this run only. The copy shows the photo as edited
    // now only while that recipe equals `adjustments`.
    const std::optional<QString>& exportedPath() const { return exportedPath_; }
    const std::optional<Adjustments>& exportedRecipe() const { return exportedRecipe_; }
    void setExportedPath(QString path, Adjustments recipe) {
        exportedPath_ = std::move(path);
        exportedRecipe_ = std::move(recipe);
    }

private:
    friend class Library;

    static QString shown(const std::filesystem::path& path) {
        return QString::fromUtf8(path.native().data(), qsizetype(path.native().size()));
    }

    std::filesystem::path path_;
    QDateTime modified_;
    EditRecordEntry recorded_;
    std::optional<QString> exportedPath_;
    std::optional<Adjustments> exportedRecipe_;
    int revision_ = 0;
};

using PhotoPtr = std::shared_ptr<Photo>;
