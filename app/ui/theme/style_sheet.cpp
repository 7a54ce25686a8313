/*
 * Turns a theme's colours and metrics into one Qt style sheet by filling named placeholders in a
 * constant template. Where a widget type has a plain rule, attribute selectors on the properties
 * "variant" and "segment" narrow it: they are more specific, so they win over the plain rule for
 * the widgets that carry the property. studioStyleSheet writes colours through css and sizes as
 * plain numbers, then substitutes them one name at a time. A placeholder added to the template
 * needs an entry of the same name in the table, or it stays in the finished sheet as literal text.
 */
#include "app/ui/theme/style_sheet.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/ui/theme/theme.h"

namespace {

// %name% stands for a colour role or a metric of the theme.
constexpr const char* sheet = R"(
QToolTip { background: %inverse%; color: %onInverse%; border: none; border-radius: %surfaceRadius%px;
  padding: 4px 8px; }

QPushButton { min-height: %buttonContentHeight%px; padding: 0 16px; border: 1px solid %line%;
  border-radius: %buttonRadius%px; background: %panel%; color: %text%; }
QPushButton:disabled { color: %textMuted%; }
QPushButton[variant="filled"] { min-height: %buttonHeight%px; padding: 0 %buttonPadding%px;
  border: none; background: %accent%; color: %onAccent%; }
QPushButton[variant="filled"]:disabled { background: %accentSoft%; color: %textMuted%; }
QPushButton[variant="tonal"] { min-height: %buttonHeight%px; padding: 0 %buttonPadding%px;
  border: none; background: %accentSoft%; color: %text%; }
QPushButton[variant="text"] { min-height: %textButtonHeight%px; padding: 0 12px; border: none;
  border-radius: %textButtonRadius%px;
  background: transparent; color: %text%; }
QPushButton[variant="text"]:focus { background: %accentSoft%; }
QPushButton[variant="floating"] { min-height: %buttonHeight%px; padding: 0 16px; border: none;
  border-radius: %surfaceRadius%px; background: %accent%; color: %onAccent%; }

QToolButton[variant="chip"] { padding: 0 %chipPadding%px; border: 1px solid %line%;
  border-radius: %chipRadius%px; background: %panel%; color: %text%; }
QToolButton[variant="chip"]:checked { background: %accentSoft%; }
QToolButton[variant="chip"]:focus { border-color: %accent%; }

QToolButton[variant="segment"] { padding: 0 12px; border: 1px solid %line%; border-radius: 0;
  background: %panel%; color: %text%; }
QToolButton[variant="segment"]:checked { background: %inverse%; color: %onInverse%; }
QToolButton[segment="first"] { border-top-left-radius: %surfaceRadius%px;
  border-bottom-left-radius: %surfaceRadius%px; }
QToolButton[segment="middle"], QToolButton[segment="last"] { border-left: none; }
QToolButton[segment="last"] { border-top-right-radius: %surfaceRadius%px;
  border-bottom-right-radius: %surfaceRadius%px; }
QToolButton[segment="only"] { border-radius: %surfaceRadius%px; }
QToolButton[variant="segment"]:focus { border-color: %accent%; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox, QComboBox { background: %panel%; color: %text%;
  border: 1px solid %line%; border-radius: %buttonRadius%px; padding: 0 10px;
  min-height: %buttonContentHeight%px; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 28px;
  border: none; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus, QComboBox:focus {
  border-color: %accent%; }

QMenu { background: %surface%; color: %text%; border: 1px solid %line%; border-radius: %surfaceRadius%px;
  padding: 4px 0; }
QMenu::item { padding: 6px 16px; }
QMenu::item:selected { background: %accentSoft%; }
QMenu::separator { height: 1px; background: %line%; margin: 4px 0; }

QDialog { background: %surface%; }

QFrame[frameShape="4"], QFrame[frameShape="5"] { border: none; background: %line%;
  min-width: %dividerThickness%px; min-height: %dividerThickness%px; }

QProgressBar { border: none; border-radius: 2px; background: %accentSoft%; max-height: 4px;
  color: transparent; }
QProgressBar::chunk { border-radius: 2px; background: %accent%; }
QProgressBar[variant="line"] { border: none; border-radius: 2px; background: %accentSoft%; }

QWidget[variant="sheet"] { background: %surface%; border-top-left-radius: %sheetRadius%px;
  border-top-right-radius: %sheetRadius%px; }
QWidget[variant="snackbar"] { background: %inverse%; border-radius: %surfaceRadius%px; }
QWidget[variant="snackbar"] QLabel, QWidget[variant="snackbar"] QPushButton { background: transparent;
  border: none; color: %onInverse%; }
QFrame[variant="card"] { background: %surface%; border: 1px solid %line%; border-radius: %surfaceRadius%px; }
QLabel[variant="badge"] { background: %accent%; color: %onAccent%; border-radius: 8px; padding: 0 4px; }
)";

// The alpha goes in as an integer from 0 to 255 like the other channels, not as a fraction: opaque
// black becomes rgba(0, 0, 0, 255), half-transparent black rgba(0, 0, 0, 128).
QString css(const QColor& c) {
    // Each arg call fills the lowest-numbered marker still left, so the calls must stay in the
    // order red, green, blue, alpha.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

}  // namespace

// Reads only the theme's colours and metrics, so those two must be final before the call; a later
// change to either does not reach the returned text.
QString studioStyleSheet(const Theme& theme) {
    const StudioColors& c = theme.colors;
    const ThemeMetrics& m = theme.metrics;
    // A style sheet's min-height is the content's, inside the 1-pixel border. Qt draws square
    // corners where two radii exceed a side, so a pill's radius stops at half the height.
    const qreal buttonRadius = std::min(m.radius, m.buttonHeight / 2);
    // Capped by its own height, which the kiosk sizing leaves at 36: a requested radius of 100
    // becomes 18 here, while the other buttons of a kiosk theme, 46 high, get 23. The default
    // radius of 4 passes both caps unchanged.
    const qreal textButtonRadius = std::min(m.radius, m.textButtonHeight / 2);
    // Sizes are written without a unit because the template puts px after the placeholder.
    // buttonContentHeight takes off the top and bottom border of outlined buttons and text fields:
    // 36 gives a content of 34, and 34 + 1 + 1 is 36 again. The filled and tonal variants have no
    // border and use buttonHeight whole, so both kinds end up equally high.
    const std::vector<std::pair<const char*, QString>> values{
        {"background", css(c.background)},
        {"surface", css(c.surface)},
        {"panel", css(c.panel)},
        {"line", css(c.line)},
        {"textMuted", css(c.textMuted)},
        {"text", css(c.text)},
        {"accentSoft", css(c.accentSoft)},
        {"accent", css(c.accent)},
        {"onAccent", css(c.onAccent)},
        {"inverse", css(c.inverse)},
        {"onInverse", css(c.onInverse)},
        {"buttonRadius", QString::number(buttonRadius)},
        {"textButtonRadius", QString::number(textButtonRadius)},
        {"buttonHeight", QString::number(m.buttonHeight)},
        {"buttonContentHeight", QString::number(m.buttonHeight - 2)},
        {"textButtonHeight", QString::number(m.textButtonHeight)},
        {"buttonPadding", QString::number(m.buttonPadding)},
        {"chipPadding", QString::number(m.chipPadding)},
        {"chipRadius", QString::number(m.chipRadius)},
        {"surfaceRadius", QString::number(m.surfaceRadius)},
        {"sheetRadius", QString::number(m.sheetRadius)},
        {"dividerThickness", QString::number(m.dividerThickness)},
    };
    QString text = QString::fromUtf8(sheet);
    // The percent signs on both sides are part of the search text, so "text" cannot match inside
    // %textMuted%, nor "accent" inside %accentSoft%, and the order of the table does not matter.
    // The inserted values hold no percent sign themselves, so no pass can alter what an earlier
    // one put in.
    for (const auto& [name, value] : values)
        text.replace(QLatin1Char('%') + QLatin1String(name) + QLatin1Char('%'), value);
    return text;
}
