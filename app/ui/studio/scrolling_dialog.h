#pragma once

#include <QString>

class IconButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class ThemedLabel;

// The body of a settings-like dialog that scrolls as a whole, its title and close button
// scrolling with what they head.
struct ScrollingDialogColumn {
    QScrollArea* scroll;
    // What scrolls; the caller adds its rows to `column`, 16 px under the title row.
    QWidget* content;
    QVBoxLayout* column;
    ThemedLabel* title;
    IconButton* close;
};

// Fills `owner` with the scrolling column; the close button is named `closeName`.
ScrollingDialogColumn makeScrollingDialogColumn(QWidget* owner, const QString& closeName);
