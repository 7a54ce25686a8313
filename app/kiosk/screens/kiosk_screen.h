#pragma once

#include <QWidget>
#include <functional>

class KioskLayout;

// A guest screen that holds no widgets between redraws: each change of what it shows builds
// its arrangement again from the values it reads, and the control that had the focus gets it
// back. Subclasses build the landscape and the portrait arrangement, call `rebuild` at the
// end of their constructor and `rebuildSoon` on each change of what they read.
class KioskScreen : public QWidget {
    Q_OBJECT
public:
    explicit KioskScreen(QWidget* parent = nullptr);

    // Builds the arrangement again, now.
    void rebuild();
    // Builds it again once the loop comes back: the press that changed what the screen shows
    // may come from a button of the arrangement, and many changes make one build.
    void rebuildSoon();

protected:
    virtual QWidget* build(bool portrait) = 0;
    void changeEvent(QEvent* event) override;

private:
    KioskLayout* layout_ = nullptr;
    bool rebuildQueued_ = false;
};
