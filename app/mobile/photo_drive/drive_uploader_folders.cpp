// Drive folders: which folder each file goes into, the root, booth session folders, link
// sharing, and targets whose folders moved.
#include <QUrl>
#include <QUrlQuery>

#include "app/mobile/photo_drive/drive_entry.h"
#include "app/mobile/photo_drive/drive_rest.h"
#include "app/mobile/photo_drive/drive_uploader.h"
#include "app/services/settings/settings_store.h"

namespace fs = std::filesystem;
using drive::Answer;
using drive::Entry;

namespace {

const QString kRootName = QStringLiteral("Orvela");
const QString kLegacyRootName = QStringLiteral("Caprivo");
const QString kOriginalsFolder = QStringLiteral("Ảnh gốc");
const QString kEditedFolder = QStringLiteral("Ảnh đã chỉnh");
const QString kVideoFolder = QStringLiteral("Video");
constexpr const char* kFolderType = "application/vnd.google-apps.folder";

// A literal of Drive's query syntax: a backslash and a single quote each escaped.
QString literal(QString text) {
    return '\'' + text.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'")) + '\'';
}

QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

std::optional<QString> textAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

void DriveUploader::_saveFolderIds() { _saveIds(kFolderIds, folderIds_); }

QCoro::Task<bool> DriveUploader::_exists(QString id, DriveAccount account) {
    auto asked = rest_->send(account, "GET", "/drive/v3/files/" + encoded(id) + "?fields=id,trashed");
    const Answer answer = co_await asked;
    if (answer.status == 404) co_return false;
    drive::DriveRest::check(answer);
    const nlohmann::json body = drive::bodyObject(answer);
    co_return !(body.contains("trashed") && body["trashed"] == true);
}

QCoro::Task<std::optional<QString>> DriveUploader::_search(QString name, std::optional<QString> parent,
                                                           DriveAccount account) {
    QString q = "name = " + literal(name) + " and mimeType = '" + kFolderType + "' and trashed = false";
    if (parent) q += " and " + literal(*parent) + " in parents";
    auto asked = rest_->call(account, "GET",
                             "/drive/v3/files?q=" + encoded(q) + "&fields=" + encoded("files(id)") + "&spaces=drive");
    const Answer answer = co_await asked;
    const nlohmann::json body = drive::bodyObject(answer);
    if (const auto files = body.find("files"); files != body.end() && files->is_array())
        for (const nlohmann::json& file : *files)
            if (file.is_object())
                if (std::optional<QString> id = textAt(file, "id")) co_return id;
    co_return std::nullopt;
}

QCoro::Task<QString> DriveUploader::_findOrMake(QString name, std::optional<QString> parent, DriveAccount account) {
    const QString cacheKey = parent ? *parent + '/' + name : name;
    if (const auto cached = folderIds_.constFind(cacheKey); cached != folderIds_.constEnd()) {
        const QString id = cached.value();
        auto checking = _exists(id, account);
        if (co_await checking) co_return id;
    }
    auto searching = _search(name, parent, account);
    std::optional<QString> id = co_await searching;
    if (!id) {
        nlohmann::json body = {{"name", name.toStdString()}, {"mimeType", kFolderType}};
        if (parent) body["parents"] = {parent->toStdString()};
        auto creating = rest_->call(account, "POST", QStringLiteral("/drive/v3/files?fields=id"), body);
        const Answer answer = co_await creating;
        id = textAt(drive::bodyObject(answer), "id");
        if (!id) throw drive::HttpError("Drive made a folder without an id");
    }
    folderIds_.insert(cacheKey, *id);
    _saveFolderIds();
    co_return *id;
}

QCoro::Task<QString> DriveUploader::rootFolderId() {
    const DriveAccount own = _ownAccount();
    if (!folderIds_.contains(kRootName)) {
        // An earlier version's root is renamed and adopted, unless a root of today's name exists.
        auto searching = _search(kRootName, std::nullopt, own);
        std::optional<QString> root = co_await searching;
        if (!root) {
            auto legacy = _search(kLegacyRootName, std::nullopt, own);
            root = co_await legacy;
            if (root) {
                auto renaming = rest_->call(own, "PATCH", "/drive/v3/files/" + encoded(*root) + "?fields=id",
                                            nlohmann::json{{"name", kRootName.toStdString()}});
                co_await renaming;
            }
        }
        if (root) {
            folderIds_.insert(kRootName, *root);
            _saveFolderIds();
        }
    }
    auto found = _findOrMake(kRootName, std::nullopt, own);
    co_return co_await found;
}

QCoro::Task<QString> DriveUploader::_parentFor(Entry entry, DriveAccount account) {
    const bool edited = entry.isEdited();
    const bool video = isVideo(entry.path);
    if (!entry.target) {
        std::optional<QString> folder;
        if (activeFolder_) {
            auto checking = _exists(activeFolder_->id, account);
            if (co_await checking)
                folder = activeFolder_->id;
            else
                setActiveFolder(std::nullopt);
        }
        if (!folder) {
            auto root = rootFolderId();
            folder = co_await root;
        }
        auto sub = _findOrMake(edited ? kEditedFolder : kOriginalsFolder, folder, account);
        co_return co_await sub;
    }
    const DriveTarget& target = *entry.target;
    if (entry.light) {
        if (!target.previews()) throw drive::HttpError("The order has no folder for small copies");
        co_return *target.previews();
    }
    const QString sub = video ? kVideoFolder : edited ? kEditedFolder : kOriginalsFolder;
    if (target.account()) {
        const std::optional<QString>& id = video ? target.videos() : edited ? target.edited() : target.originals();
        if (id) co_return *id;
        auto made = _findOrMake(sub, target.id(), account);
        co_return co_await made;
    }
    auto root = rootFolderId();
    QString parent = co_await root;
    if (target.name()) {
        bool kept = false;
        if (target.id()) {
            auto checking = _exists(*target.id(), account);
            kept = co_await checking;
        }
        if (kept) {
            parent = *target.id();
        } else {
            auto session = _findOrMake(*target.name(), parent, account);
            parent = co_await session;
            if (linkFolder_) linkFolder_(*target.name(), parent);
        }
    }
    auto made = _findOrMake(sub, parent, account);
    co_return co_await made;
}

QCoro::Task<DriveTarget> DriveUploader::_relocate(DriveTarget target, bool missing) {
    if (!target.account() || !target.group()) co_return target;
    const auto account = accounts_.find(*target.account());
    if (account == accounts_.end() || !account->second.relocate) co_return target;
    auto asking = account->second.relocate(target, missing);
    const std::optional<DriveTarget> moved = co_await asking;
    if (!moved) co_return target;
    for (QString& text : queue_) {
        std::optional<Entry> entry = Entry::parse(text);
        if (!entry || !entry->target || !entry->target->belongsWith(target)) continue;
        entry->target = *moved;
        const QString now = entry->text();
        if (now == text) continue;
        rewritten_.insert(text, now);
        text = now;
    }
    for (auto& [folder, routed] : routes_)
        if (routed.belongsWith(target)) routed = *moved;
    _queueChanged();
    _saveQueue();
    _notify();
    co_return *moved;
}

QCoro::Task<DriveFolder> DriveUploader::createFolder(QString name) {
    auto root = rootFolderId();
    const QString parent = co_await root;
    auto creating = rest_->call(_ownAccount(), "POST", QStringLiteral("/drive/v3/files?fields=id,name,createdTime"),
                                nlohmann::json{{"name", name.trimmed().toStdString()},
                                               {"mimeType", kFolderType},
                                               {"parents", {parent.toStdString()}}});
    const Answer answer = co_await creating;
    const std::optional<DriveFolder> folder = DriveFolder::fromJson(drive::bodyObject(answer));
    if (!folder) throw drive::HttpError("Drive made a folder without an id");
    co_return *folder;
}

void DriveUploader::setActiveFolder(std::optional<DriveFolder> folder) {
    activeFolder_ = std::move(folder);
    if (activeFolder_)
        _settings().setJsonObject(QString::fromLatin1(kActiveFolder), activeFolder_->toJson());
    else
        _settings().remove(QString::fromLatin1(kActiveFolder));
    _notify();
}

QString DriveUploader::folderLink(const QString& id) const {
    return options_.endpoints.webBase.toString() + QStringLiteral("/drive/folders/") + id;
}

QCoro::Task<std::vector<DrivePermission>> DriveUploader::permissions(QString fileId) {
    auto asked = rest_->call(_ownAccount(), "GET",
                             "/drive/v3/files/" + encoded(fileId) +
                                 "/permissions?fields=" + encoded("permissions(id,type,role,emailAddress,displayName)"));
    const Answer answer = co_await asked;
    std::vector<DrivePermission> permissions;
    const nlohmann::json body = drive::bodyObject(answer);
    if (const auto list = body.find("permissions"); list != body.end() && list->is_array())
        for (const nlohmann::json& item : *list) {
            if (!item.is_object()) continue;
            permissions.push_back({textAt(item, "id").value_or(QString()), textAt(item, "type").value_or(QString()),
                                   textAt(item, "role").value_or(QString()), textAt(item, "emailAddress"),
                                   textAt(item, "displayName")});
        }
    co_return permissions;
}

QCoro::Task<> DriveUploader::setLinkSharing(QString fileId, bool on) {
    auto listing = permissions(fileId);
    const std::vector<DrivePermission> present = co_await listing;
    const auto isAnyone = [](const DrivePermission& permission) { return permission.type == QLatin1String("anyone"); };
    if (on) {
        if (std::any_of(present.begin(), present.end(), isAnyone)) co_return;
        auto adding = rest_->call(_ownAccount(), "POST", "/drive/v3/files/" + encoded(fileId) + "/permissions",
                                  nlohmann::json{{"type", "anyone"}, {"role", "reader"}});
        co_await adding;
        co_return;
    }
    for (const DrivePermission& permission : present) {
        if (!isAnyone(permission)) continue;
        auto removing = removePermission(fileId, permission.id);
        co_await removing;
    }
}

QCoro::Task<> DriveUploader::removePermission(QString fileId, QString permissionId) {
    auto removing = rest_->send(_ownAccount(), "DELETE",
                                "/drive/v3/files/" + encoded(fileId) + "/permissions/" + encoded(permissionId));
    const Answer answer = co_await removing;
    if (answer.status != 204) drive::DriveRest::check(answer);
}
