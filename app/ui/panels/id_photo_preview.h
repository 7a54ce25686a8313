#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class IdPhotoController;
class Spinner;
class ThemedLabel;

// The ID photo tool's preview in the canvas: a spinner until the first preview finished, then
// the newest one, fitted on a soft shadow, or the text of its failure. What it shows stays
// until the next finished preview replaces it.
class IdPhotoPreview : public QWidget {
    Q_OBJECT

public:
    explicit IdPhotoPreview(IdPhotoController& controller, QWidget* parent = nullptr);

    // The picture shown; null while none is.
    const QImage& picture() const { return picture_; }
    // The failure shown; empty while none is.
    QString error() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _show();
    void _place();

    IdPhotoController& controller_;
    Spinner* spinner_;
    ThemedLabel* error_;
    QWidget* pictureBox_;
    QImage picture_;
    // The preview the picture was decoded from.
    QByteArray shownBytes_;
};
