#pragma once

#include <QPushButton>
#include <QWidget>

#include "app/models/photo.h"

class AppController;
class IconButton;
class QMenu;

// A button whose one-line label is cut with an ellipsis when its width runs short.
class ElidedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setFullText(const QString& text);
    const QString& fullText() const { return fullText_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _elide();

    QString fullText_;
};

// The row under a photo's tool panel: save the photo's edit as a look of the user's, copy it
// to the photos ticked in the filmstrip, or match their colours to this photo.
class PanelActions : public QWidget {
    Q_OBJECT
public:
    PanelActions(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    // What the library holds now: the photo's edit and the ticked photos.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _savePreset();
    void _sync();
    void _matchColors();

    AppController& app_;
    const PhotoPtr photo_;
    QPushButton* savePreset_;
    ElidedButton* sync_;
    IconButton* more_;
    QMenu* moreMenu_;
};
