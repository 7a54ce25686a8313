#include "app/services/output/booth_frames.h"

#include <QByteArray>
#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "app/engine/model_store.h"
#include "app/l10n/tr.h"
#include "app/support/atomic_writer.h"
#include "app/support/regular_file.h"

namespace fs = std::filesystem;

namespace {

std::string assetFolder(std::string_view id) { return "assets/frames/" + std::string(id) + "/"; }

// The asset as a file of `folder`: written only when no file of the asset's length is there.
fs::path _materialize(const BoothFrameFiles& files, const std::string& asset, const std::string& fileName) {
    const fs::path file = files.folder / fileName;
    const std::string bytes = regular_file::read(files.bundle / asset);
    std::error_code error;
    if (fs::is_regular_file(file, error) && fs::file_size(file, error) == bytes.size() && !error) return file;
    fs::create_directories(files.folder);
    if (const std::optional<QString> failure = atomic_writer::write(file, QByteArrayView(bytes)))
        throw std::runtime_error(failure->toStdString());
    return file;
}

}  // namespace

QString label(FrameGroup group) {
    switch (group) {
    case FrameGroup::parties: return l10n::tr(QStringLiteral("Parties and events"));
    case FrameGroup::holidays: return l10n::tr(QStringLiteral("Holidays"));
    case FrameGroup::styles: return l10n::tr(QStringLiteral("Styles"));
    case FrameGroup::other: return l10n::tr(QStringLiteral("Other"));
    }
    return {};
}

FrameGroup frameGroupOfCategory(std::string_view category) {
    if (category == "wedding" || category == "birthday") return FrameGroup::parties;
    if (category == "tet" || category == "christmas" || category == "halloween") return FrameGroup::holidays;
    for (const std::string_view style : {"film_black", "clean_white", "vintage_film", "high_teen", "coquette"})
        if (category == style) return FrameGroup::styles;
    return FrameGroup::other;
}

QString BoothFrameStyle::toString() const {
    return QStringLiteral("BoothFrameStyle(") + QString::fromUtf8(id.data(), qsizetype(id.size())) + QLatin1Char(')');
}

std::string BoothFrameStyle::previewAsset() const { return assetFolder(id) + "preview.png"; }
std::string BoothFrameStyle::photoAsset() const { return assetFolder(id) + "photo.png"; }
std::string BoothFrameStyle::photoPreviewAsset() const { return assetFolder(id) + "photo_preview.png"; }
std::string BoothFrameStyle::stripAsset(const StripLayout& layout) const {
    return assetFolder(id) + std::string(frameLayoutOf(layout).name()) + ".png";
}

std::optional<BoothFrameStyle> BoothFrameStyle::byId(std::string_view id) {
    const auto found = std::find_if(kBoothFrameStyles.begin(), kBoothFrameStyles.end(),
                                    [id](const BoothFrameStyle& style) { return style.id == id; });
    if (found == kBoothFrameStyles.end()) return std::nullopt;
    return *found;
}

StripLayout frameLayoutOf(const StripLayout& layout) {
    return layout == StripLayout::double2x6x4 ? StripLayout::strip2x6x4 : layout;
}

BoothFrameFiles BoothFrameFiles::program() {
    return {ModelStore::programAssets().parent_path(), ModelStore::applicationSupportFolder() / "frames" / "builtin"};
}

fs::path stripFramePath(const BoothFrameStyle& style, const StripLayout& layout, const BoothFrameFiles& files) {
    return _materialize(files, style.stripAsset(layout),
                        std::string(style.id) + "-" + std::string(frameLayoutOf(layout).name()) + ".png");
}

fs::path photoFramePath(const BoothFrameStyle& style, const BoothFrameFiles& files) {
    return _materialize(files, style.photoAsset(), std::string(style.id) + "-photo.png");
}

QString frameCategoryLabel(const QString& category) {
    const std::optional<BoothFrameStyle> style = BoothFrameStyle::byId(category.toStdString());
    return style ? l10n::tr(QString::fromUtf8(style->label)) : category;
}
