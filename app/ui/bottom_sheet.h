#pragma once

#include <QDialog>

class QScrollArea;

// A modal panel along the bottom edge of a window, holding one body: as wide as the window up
// to 640 logical pixels, as tall as the body at that width, at most the window's height (the
// body scrolls beyond that).
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // Owns `body`.
    BottomSheet(QWidget* window, QWidget* body);

    // Opens `sheet` as the route `routeName` of the navigator that holds `context`, or on its
    // own where no navigator does; the sheet is deleted once closed.
    static void present(QWidget* context, const QString& routeName, BottomSheet* sheet);

protected:
    void showEvent(QShowEvent* event) override;
    // Fits the sheet to its body again while it shows, after the body changed.
    void refit();

private:
    void _place();

    QScrollArea* scroll_;
    QWidget* body_;
};
