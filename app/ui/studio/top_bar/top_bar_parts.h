#pragma once

#include <QString>
#include <optional>

#include "app/ui/theme/icons.h"

class AppController;
class IconButton;
class Library;
class Photo;
class QWidget;

// What the wide and the compact top bar share.
namespace top_bar {

// A bar's icon button, named `key`.
IconButton* iconButton(Icon icon, const char* key, QWidget* parent);
// Selected icon buttons show their icon in the accent colour.
void showSelected(IconButton* button, bool selected);

// The last element of the working folder's path; none without one.
std::optional<QString> folderName(const Library& library);
// The folder's name, or "Open folder" without one.
QString folderLabel(const Library& library);
// The working folder's full path, empty without one.
QString folderPath(const Library& library);
// Asks for a folder and opens it as the working folder; a cancelled chooser changes nothing.
void chooseWorkingFolder(QWidget* parent, AppController& app);

// The photo goes back to the neutral edit as one undoable step.
void resetAll(Library& library, Photo& photo);

}  // namespace top_bar
