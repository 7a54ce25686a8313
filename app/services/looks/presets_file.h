#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/engine/lut3d.h"
#include "app/models/adjustments.h"
#include "app/services/looks/preset.h"

// The presets file that carries the user's looks to another machine: a JSON object with the
// marker "caprivoPresets", the looks' JSON forms under "presets" and the look files they use
// under "looks" (base name -> the file's bytes in Base64), written two spaces deep.
namespace presets_file {

// A look as the file carries it: only its name and recipe are read.
struct Look {
    QString name;
    Adjustments adjustments;
};

// A look file of the exporting machine: its base name there and its table.
struct LookFile {
    std::string key;
    Lut3d table;
};

struct Content {
    std::vector<Look> looks;
    std::vector<LookFile> files;
};

// The whole file read and checked, as a function of its bytes alone: every look and every
// look file (a key ending ".cube" as .cube text, any other as a look file) must read, or
// nothing does. Throws std::runtime_error with the reason ("Not a Orvela presets file" when
// it holds no looks' list); a member of the wrong JSON type throws JsonTypeError.
Content read(std::string_view bytes);

// The file's text for `looks` and the look files' bytes by key, in the order given.
std::string text(const std::vector<Preset>& looks, const std::vector<std::pair<std::string, QByteArray>>& files);

}  // namespace presets_file
