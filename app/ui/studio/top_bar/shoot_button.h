#pragma once

#include <functional>
#include <optional>

#include "app/ui/studio/top_bar/eliding_button.h"

// The shutter's button: "Shoot", "Shooting…" while the camera fires, "Cancel (n)" during a
// countdown. Without a press action (no camera ready and no countdown) it is disabled and
// asks for a camera. In a short bar its label gives way, down to the icon.
class ShootButton : public ElidingButton {
    Q_OBJECT

public:
    explicit ShootButton(QWidget* parent = nullptr);

    // `press` is empty when there is nothing to press for.
    void showShutter(std::optional<int> countdown, bool busy, std::function<void()> press);

private:
    std::function<void()> press_;
};
