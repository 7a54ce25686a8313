#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <filesystem>
#include <optional>

#include "app/ui/studio/photo_viewer.h"

// Tells when a photo viewer first paints a photo's preview: a paint of a viewer that holds
// the render of that file, not the spinner that stands for it meanwhile. It sees the paint
// as it is sent, so once the loop's turn that sent it returns, the picture is on screen.
class ViewerPaints : public QObject {
public:
    ViewerPaints() { qApp->installEventFilter(this); }
    ~ViewerPaints() override { qApp->removeEventFilter(this); }

    // Watches for the file called `name`; earlier paints no longer count.
    void expect(std::filesystem::path name) {
        name_ = std::move(name);
        painted_ = false;
    }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || painted_ || !name_) return false;
        if (const auto* viewer = qobject_cast<const PhotoViewer*>(watched))
            painted_ = viewer->inputs().path.filename() == *name_ && !viewer->imageSize().isEmpty() &&
                       !viewer->errorText();
        return false;
    }

private:
    std::optional<std::filesystem::path> name_;
    bool painted_ = false;
};
