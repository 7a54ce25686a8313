/*
 * Builds the studio's shortcuts and help dialogs from one frame. Each public function makes its
 * own content widget, infoDialog puts a heading above it and a Close button below, and open hands
 * the finished dialog to the navigator or shows it directly. Nothing is kept between calls, so
 * each opening builds new widgets with texts translated at that moment.
 */
#include "app/ui/studio/studio_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/navigator.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kPadding = 24;
constexpr int kShortcutsWidth = 360;
constexpr int kKeyColumnWidth = 120;
constexpr int kHelpWidth = 420;

// One row of the shortcuts list. The actions themselves are bound in studio_keys.cpp and nothing
// ties the two tables together, so a changed key needs an edit in both.
struct Shortcut {
    const char* keys;         // shown as written
    const char* description;  // English key of the translation
};

constexpr Shortcut kShortcuts[] = {
    {"← / →", "Previous / next photo"},
    {"C", "Before / after compare"},
    {"\\", "Show the original (hold the eye button to peek)"},
    {"F", "Fit to screen"},
    {"⌘ + / ⌘ −", "Zoom in / out"},
    {"⌘Z / ⇧⌘Z", "Undo / redo"},
    {"1 – 5", "Star rating (same number clears)"},
    {"M", "Mark / unmark"},
    {"H", "Histogram"},
    {"X", "Mirror (flip left to right)"},
    {"Space", "Shoot (with the countdown from Settings)"},
    {"⌘E", "Export"},
    {"⌘,", "Settings"},
};

ThemedLabel* wrapped(ThemedLabel::Style style, const QString& text) {
    auto* label = new ThemedLabel(style);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

// A dialog of a title, `content` and a "Close" button, over `parent`'s window.
QDialog* infoDialog(const char* key, const QString& title, QWidget* content, QWidget* parent) {
    // `parent` must not be null. Its top-level window becomes the dialog's parent and the source
    // of its theme.
    QWidget* window = parent->window();
    auto* dialog = new QDialog(window);
    dialog->setObjectName(QString::fromLatin1(key));
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    // A window of its own: palettes and the style sheet do not reach it from the window.
    StudioTheme::install(dialog, StudioTheme::of(window));
    dialog->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(16);
    // The dialog takes its layout's size hint and cannot be resized by hand, so the content's
    // fixed width decides: the help text's 420 plus two paddings of 24 gives 468 pixels.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* heading = wrapped(&TextTheme::headlineSmall, title);
    // Gives names such as "help-dialog-title", derived from the dialog's key.
    heading->setObjectName(QString::fromLatin1(key) + QStringLiteral("-title"));
    column->addWidget(heading);
    column->addWidget(content);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(l10n::tr(QStringLiteral("Close")), dialog);
    close->setObjectName(QString::fromLatin1(key) + QStringLiteral("-close"));
    close->setCursor(Qt::PointingHandCursor);
    StudioTheme::setVariant(close, "text");
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(close);
    column->addLayout(actions);
    return dialog;
}

void open(QWidget* parent, QDialog* dialog) {
    if (Navigator* navigator = Navigator::of(parent)) {
        navigator->showPopup(QString(), dialog);
    } else {
        // Without a navigator the closed dialog would stay behind as a hidden child of the window,
        // so it is set to delete itself. QDialog::open returns at once instead of waiting for the
        // close.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    }
}

// The list has no parent yet; the column in infoDialog adopts it. With no spacing inside a row,
// 360 less the key column's 120 leaves 240 pixels for a description, which wraps.
QWidget* shortcutsList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("shortcuts-list"));
    list->setFixedWidth(kShortcutsWidth);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const Shortcut& shortcut : kShortcuts) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        auto* keys = new ThemedLabel(&TextTheme::bodyMedium);
        keys->weight(QFont::Bold);
        keys->setText(QString::fromUtf8(shortcut.keys));
        keys->setFixedWidth(kKeyColumnWidth);
        row->addWidget(keys, 0, Qt::AlignTop);
        row->addWidget(wrapped(&TextTheme::bodyMedium, l10n::tr(QString::fromUtf8(shortcut.description))), 1);
        rows->addLayout(row);
    }
    return list;
}

}  // namespace

void showShortcutsDialog(QWidget* parent) {
    open(parent, infoDialog("shortcuts-dialog", l10n::tr(QStringLiteral("Keyboard shortcuts")), shortcutsList(), parent));
}

void showHelpDialog(QWidget* parent) {
    ThemedLabel* text = wrapped(
        &TextTheme::bodyMedium,
        l10n::tr(QStringLiteral(
            "Tethered shooting: on the camera choose PC CONNECTION MODE → USB TETHER SHOOTING AUTO and connect USB. "
            "New shots appear in the filmstrip with the next-shot effect from Tethered Capture.\n\n"
            "All edits are non-destructive and saved next to your photos. AI tools run on this computer; no photo "
            "is uploaded.\n\n"
            "Open-source models: YuNet (MIT), MediaPipe Selfie Multiclass (Apache 2.0), MI-GAN (MIT).")));
    text->setObjectName(QStringLiteral("help-text"));
    // A wrapped label needs a set width before the layout can work out its height.
    text->setFixedWidth(kHelpWidth);
    // The product's name, the same in every language.
    open(parent, infoDialog("help-dialog", QStringLiteral("Orvela"), text, parent));
}
