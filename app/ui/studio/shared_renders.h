#pragma once

#include "app/ui/studio/photo_viewer.h"

namespace viewer {

// `render`, with a render asked while the same one (photo, edit and size, without a liquify
// field) still runs joined to it instead of made again. A photo just opened asks for its
// edit and its geometry-only edit at once, and when its edit is only geometry (a new shot's,
// mostly) the two are the same picture.
PhotoViewer::Renderer sharingRenders(PhotoViewer::Renderer render);

}  // namespace viewer
