#pragma once

#include <QPushButton>
#include <functional>
#include <optional>

// The shutter's button: "Shoot", "Shooting…" while the camera fires, "Cancel (n)" during a
// countdown. Without a press action (no camera ready and no countdown) it is disabled and
// asks for a camera.
class ShootButton : public QPushButton {
    Q_OBJECT

public:
    explicit ShootButton(QWidget* parent = nullptr);

    // `press` is empty when there is nothing to press for.
    void showShutter(std::optional<int> countdown, bool busy, std::function<void()> press);

private:
    std::function<void()> press_;
};
