#pragma once

// The skins name their faces by role; these are the typefaces behind the names, bundled in
// assets/fonts/: "VelmoorSerif" is Vollkorn (regular to black), "VelmoorSans" is Inter (regular
// to black), "KioskScript" is Dancing Script (regular). Both Vollkorn and Inter cover
// Vietnamese and "₫"; Dancing Script does not, so texts drawn in it stay English.
//
// Loads the files and maps each name to its typeface (QFont::insertSubstitution); once per
// process, later calls do nothing. The app calls it at start, before any screen exists.
void registerKioskFonts();
