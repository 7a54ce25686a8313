/*
 * Helpers that hold no state of their own: they build and colour icon buttons, turn the library's
 * folder into texts, and start actions on the library or the app.
 */
#include "app/ui/studio/top_bar/top_bar_parts.h"

#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/file_choosers.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

namespace top_bar {

namespace {

constexpr qreal kIconSize = 20;

}  // namespace

IconButton* iconButton(Icon icon, const char* key, QWidget* parent) {
    auto* button = new IconButton(icon, kIconSize, parent);
    button->setObjectName(key);
    return button;
}

void showSelected(IconButton* button, bool selected) {
    // The accent is read at the time of the call, so a change of theme needs another call. An
    // empty value takes the accent off again.
    button->setColor(selected ? std::optional(StudioTheme::colors(button).accent) : std::nullopt);
}

// For "/photos/wedding/" filename() is empty, so the name comes from the parent path
// "/photos/wedding" and gives "wedding".
std::optional<QString> folderName(const Library& library) {
    const std::optional<std::filesystem::path>& folder = library.folder();
    if (!folder) return std::nullopt;
    // A folder given with a trailing separator still has a last element.
    const std::filesystem::path name = folder->has_filename() ? folder->filename() : folder->parent_path().filename();
    return QString::fromStdString(name.string());
}

QString folderLabel(const Library& library) { return folderName(library).value_or(l10n::tr("Open folder")); }

QString folderPath(const Library& library) {
    const std::optional<std::filesystem::path>& folder = library.folder();
    return folder ? QString::fromStdString(folder->string()) : QString();
}

void chooseWorkingFolder(QWidget* parent, AppController& app) {
    std::optional<std::filesystem::path> folder = pickFolder(parent);
    if (!folder) return;
    // The lambda captures nothing and takes parameters instead: they live in the coroutine's
    // frame, while captures would go with the lambda object at the end of this statement. The app
    // is a reference and must outlive the opening.
    [](AppController& app, std::filesystem::path folder) -> QCoro::Task<> {
        try {
            auto opening = app.openFolder(std::move(folder));
            co_await opening;
        } catch (const std::exception& error) {
            // The library and the camera log have told the operator.
            qWarning("[studio] open folder: %s", error.what());
        }
    }(app, std::move(*folder));
}

void resetAll(Library& library, Photo& photo) { library.setAdjustments(photo, Adjustments(), "Reset all"); }

}  // namespace top_bar
