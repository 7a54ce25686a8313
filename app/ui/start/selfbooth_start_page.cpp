#include "app/ui/start/selfbooth_start_page.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/navigator.h"
#include "app/ui/start/start_top_bar.h"
#include "app/ui/studio/home_page.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/settings_dialog.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/update/update_banner.h"

namespace {

const QString kEditorRoute = QStringLiteral("editor");
constexpr qreal kSettingsIconSize = 22;
constexpr int kSettingsSide = 36;

}  // namespace

SelfboothStartPage::SelfboothStartPage(AppController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setAutoFillBackground(true);
    openEditor_ = new QPushButton;
    openEditor_->setObjectName(QStringLiteral("start-open-editor"));
    openEditor_->setCursor(Qt::PointingHandCursor);
    connect(openEditor_, &QPushButton::clicked, this, &SelfboothStartPage::openEditor);
    settings_ = new IconButton(Icon::settings, kSettingsIconSize);
    settings_->setObjectName(QStringLiteral("start-settings"));
    settings_->setFixedSize(kSettingsSide, kSettingsSide);
    settings_->setCursor(Qt::PointingHandCursor);
    connect(settings_, &QAbstractButton::clicked, this, [this] { showSettingsDialog(this, controller_); });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new StartTopBar({openEditor_, settings_}));
    page->addWidget(new UpdateBanner(controller_.updates()));
    // Only the first call of a run checks.
    controller_.updates().check();
    // The setup steps and their summary fill the rest of the page.
    page->addStretch(1);
    retranslate();
    applyColors();
}

void SelfboothStartPage::openEditor() {
    if (Navigator* navigator = Navigator::of(this)) navigator->push(kEditorRoute, new HomePage(controller_));
}

void SelfboothStartPage::retranslate() {
    openEditor_->setText(l10n::tr(QStringLiteral("Open photo editor")));
    settings_->setToolTip(l10n::tr(QStringLiteral("Settings")));
    settings_->setAccessibleName(settings_->toolTip());
}

void SelfboothStartPage::applyColors() {
    const qreal iconSize = StudioTheme::of(this).metrics.iconSize;
    openEditor_->setIcon(glyphIcon(Icon::tune, iconSize, StudioTheme::colors(this).text));
    openEditor_->setIconSize(QSize(qRound(iconSize), qRound(iconSize)));
}

bool SelfboothStartPage::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LanguageChange: retranslate(); break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange: applyColors(); break;
    default: break;
    }
    return QWidget::event(event);
}
