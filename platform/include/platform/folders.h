#pragma once

#include <string>

// The folders of the user that both the camera plug-in and the application use.
namespace platform {

// The user's home: $USERPROFILE, else $HOME, else "." (the current folder).
std::string HomeFolder();

// Where shots are saved until the application names a folder: "Pictures/Caprivo" in
// HomeFolder. Not created here.
std::string DefaultDestination();

// The camera log that the plug-in and the application's camera service both append to:
// "Orvela/Orvela.log" in $LOCALAPPDATA, else in $XDG_DATA_HOME, else in ~/.local/share.
// Empty when none of them can be found (no HOME either): then no file is written.
std::string LogFilePath();

}  // namespace platform
