/*
 * Shows the shutter state it is handed and forwards clicks to the action stored with it. The
 * caller passes all of the state again on each change.
 */
#include "app/ui/studio/top_bar/shoot_button.h"

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"

ShootButton::ShootButton(QWidget* parent) : ElidingButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setIconSize({18, 18});
    connect(this, &QPushButton::clicked, this, [this] {
        if (press_) press_();
    });
}

void ShootButton::showShutter(std::optional<int> countdown, bool busy, std::function<void()> press) {
    press_ = std::move(press);
    if (countdown)
        setText(l10n::tr("Cancel ({n})", {{"n", *countdown}}));
    else
        setText(busy ? l10n::tr("Shooting…") : l10n::tr("Shoot"));
    setToolTip(press_ ? l10n::tr("Shoot (Space)") : l10n::tr("Connect a camera by USB to shoot from here"));
    // Comes before the icon, whose colour depends on isEnabled(). A countdown wins over busy in
    // the label, but busy still disables the button.
    setEnabled(press_ && !busy);
    const StudioColors& colors = StudioTheme::colors(this);
    setIcon(glyphIcon(countdown ? Icon::timer : Icon::camera, 18, isEnabled() ? colors.text : colors.textMuted));
}
