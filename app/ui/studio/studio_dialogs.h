#pragma once

class QWidget;

// The studio's two information dialogs. Each opens as a modal route of the navigator that
// holds `parent` (a plain modal dialog without one), in the theme of `parent`'s window, and
// closes with its "Close" button.

// "Keyboard shortcuts": each key of the studio window with what it does.
void showShortcutsDialog(QWidget* parent);
// The product's help: tethering, where the edits are kept, the AI models and their licences.
void showHelpDialog(QWidget* parent);
