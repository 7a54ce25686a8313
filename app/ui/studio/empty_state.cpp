/*
 * Shows a centred column of icon, title, hint and import button in place of a photo. The
 * constructor builds the widgets once, while _retranslate() sets everything that depends on the
 * language, the theme or the camera status. It runs at the end of construction, after
 * setCameraStatus() and on the matching change events, so the texts and colours are set in one
 * place.
 */
#include "app/ui/studio/empty_state.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

EmptyState::EmptyState(std::function<void()> importAction, QWidget* parent) : QWidget(parent) {
    setObjectName("empty-state");
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    icon_ = new QLabel(iconText(Icon::photoCamera), this);
    icon_->setFont(iconFont(64));
    icon_->setAlignment(Qt::AlignCenter);
    title_ = new QLabel(this);
    title_->setObjectName("empty-state-title");
    title_->setAlignment(Qt::AlignCenter);
    hint_ = new QLabel(this);
    hint_->setAlignment(Qt::AlignCenter);
    import_ = new QPushButton(this);
    import_->setObjectName("empty-state-import");
    StudioTheme::setVariant(import_, "filled");
    import_->setFocusPolicy(Qt::NoFocus);
    // The action is moved into the connection and called without a check, so callers must pass a
    // function that can be called.
    connect(import_, &QPushButton::clicked, this, [action = std::move(importAction)] { action(); });
    column->addWidget(icon_);
    column->addWidget(title_);
    column->addWidget(hint_);
    column->addSpacing(8);
    column->addWidget(import_, 0, Qt::AlignCenter);
    // Must follow the creation of all four widgets, since it uses each of them.
    _retranslate();
}

void EmptyState::setCameraStatus(CameraStatus status) {
    status_ = status;
    _retranslate();
}

void EmptyState::_retranslate() {
    const StudioColors& colors = StudioTheme::colors(this);
    const TextTheme& text = StudioTheme::text(this);
    icon_->setStyleSheet(QString("color: %1").arg(colors.textMuted.name(QColor::HexArgb)));
    title_->setFont(text.titleMedium.font);
    hint_->setFont(text.bodySmall.font);
    hint_->setStyleSheet(QString("color: %1").arg(colors.textMuted.name(QColor::HexArgb)));
    // Every status other than ready gets the line about connecting a camera.
    title_->setText(status_ == CameraStatus::ready ? l10n::tr("Take a photo — it appears here")
                                                   : l10n::tr("Connect a camera or import photos"));
    hint_->setText(l10n::tr("Pick a preset and it is applied as you shoot."));
    // The icon is made in a given colour, so it has to be made again when the theme changes.
    import_->setIcon(glyphIcon(Icon::add, 18, colors.onAccent));
    import_->setText(l10n::tr("Import photos"));
}

void EmptyState::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange ||
        event->type() == QEvent::PaletteChange)
        _retranslate();
    QWidget::changeEvent(event);
}
