#pragma once

#include <QString>

// The two modes of the studio's work area, in their order on the mode switch.
enum class StudioMode { projects, retouch };

// The brush tool painting on the photo, if any: while one is, the canvas shows the photo
// uncropped and unturned, unzoomed, with the tool's layer over it.
enum class BrushTool { none, eraser, liquify };

// The filmstrip's sizes, in their order in the View menu.
enum class FilmstripSize { large, small, hidden };

// The menu label of the size, in the interface language.
QString label(FilmstripSize size);
// The thumbnail width in logical pixels (0 when hidden).
int thumbnailWidth(FilmstripSize size, bool compact);
