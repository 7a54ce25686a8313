#pragma once

#include <QObject>
#include <QPointer>

#include "app/ui/panels/liquify_preview.h"

class LiquifyController;
class PhotoViewer;

// The viewer's picture while the liquify tool is open: each picture the viewer renders (the
// photo's edit uncropped and without liquify) becomes the base, and the viewer shows that
// base warped by the controller's working field at each change in its rendered picture's
// place, so a brush dab never asks the workers for a render. Gone, it gives the viewer back
// its own picture.
class LiquifyCanvas : public QObject {
    Q_OBJECT

public:
    LiquifyCanvas(LiquifyController& controller, PhotoViewer& viewer, QObject* parent = nullptr);
    ~LiquifyCanvas() override;

    const LiquifyController& controller() const { return controller_; }
    const LiquifyPreview& preview() const { return preview_; }

private:
    void _setBase(const QImage& picture);
    void _warp();

    LiquifyController& controller_;
    QPointer<PhotoViewer> viewer_;
    LiquifyPreview preview_;
};
