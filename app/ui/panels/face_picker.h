#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/engine/engine_jobs.h"
#include "app/models/photo.h"

class QAbstractButton;
class QHBoxLayout;
class ThemedLabel;

// Stores a choice of faces: the photo's new edit and the history label of that step
// (untranslated).
using FaceChoice = std::function<void(Adjustments, QString)>;

// Limits the portrait edits of a photo with several people to chosen faces: a chip for every
// face and a small crop of each face found, left to right. What is picked is read from the
// photo's face targets each time it shows, so it follows undo and redo; with fewer than two
// faces it shows nothing.
class FacePicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDecodeWidth = 800;

    FacePicker(PhotoPtr photo, AnalysisSummary summary, FaceChoice choose, QWidget* parent = nullptr);

    // The faces of a new analysis of the photo's pixels.
    void setSummary(AnalysisSummary summary);
    // Shows the photo's face targets again, and its pixels once they changed.
    void refresh();

    // Whether the edits change every face, and which faces are picked (one flag per face).
    bool allFaces() const;
    std::vector<bool> picked() const;
    // The photo as the tiles draw it (none until decoded).
    const QImage& picture() const { return picture_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void _build();
    void _showChoice();
    void _showTitle();
    void _showLine();
    // Decodes the photo's present pixels, unless they are shown or on their way; the tiles
    // keep the picture they have meanwhile.
    void _load();
    // A tap on face `face`, or on "All" when none.
    void _choose(std::optional<std::size_t> face);

    const PhotoPtr photo_;
    AnalysisSummary summary_;
    const FaceChoice choose_;
    QImage picture_;
    QString pictureKey_;
    QString loadingKey_;
    ThemedLabel* title_;
    QWidget* row_;
    QHBoxLayout* rowLayout_;
    QAbstractButton* all_ = nullptr;
    std::vector<QAbstractButton*> tiles_;
    ThemedLabel* line_;
};
