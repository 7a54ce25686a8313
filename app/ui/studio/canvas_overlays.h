#pragma once

#include <QLabel>
#include <QWidget>

// The layers the studio canvas lays over its content. None of them takes pointer input: the
// viewer under them keeps its drags, wheel and divider.

// The shutter's countdown: the seconds left, centred in large white figures with a soft
// shadow, readable over a photo, the live view or the empty state alike.
class CountdownOverlay : public QLabel {
    Q_OBJECT

public:
    explicit CountdownOverlay(QWidget* parent = nullptr);

    void showSeconds(int seconds);
};

// "ORIGINAL" in small white capitals on a dark translucent tag: the canvas shows the photo
// without its edit.
class OriginalTag : public QLabel {
    Q_OBJECT

public:
    explicit OriginalTag(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();
};

// While files are dragged over the window: an accent-bordered box over the whole canvas
// saying where they go.
class DropHint : public QWidget {
    Q_OBJECT

public:
    explicit DropHint(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _retranslate();

    QLabel* text_;
};
