#include "app/ui/update/update_banner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/l10n/tr.h"
#include "app/mobile/photo_drive/desktop_google_auth.h"
#include "app/services/update/update_check.h"
#include "app/ui/snack_bar.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// The bar's tint and its bottom line.
class BannerBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor fill = StudioTheme::colors(this).accent;
        QColor line = fill;
        fill.setAlphaF(0.10F);
        line.setAlphaF(0.40F);
        painter.fillRect(rect(), fill);
        painter.fillRect(QRect(0, height() - 1, width(), 1), line);
    }
};

QPushButton* action(const char* key, const char* variant) {
    auto* button = new QPushButton;
    button->setObjectName(QString::fromLatin1(key));
    button->setCursor(Qt::PointingHandCursor);
    StudioTheme::setVariant(button, variant);
    return button;
}

// The message of a browser that did not open.
QString failureText(const std::exception& error) {
    if (const auto* refused = dynamic_cast<const DesktopAuthException*>(&error)) return refused->text();
    return QString::fromUtf8(error.what());
}

}  // namespace

UpdateBanner::UpdateBanner(UpdateCheck& updates, OpenAction open, QWidget* parent)
    : QWidget(parent), updates_(updates),
      open_(open ? std::move(open) : OpenAction(&DesktopGoogleAuth::openInBrowser)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    bar_ = new BannerBar(this);
    bar_->setObjectName(QStringLiteral("update-banner"));
    outer->addWidget(bar_);

    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(12, 4, 12, 5);
    row->setSpacing(8);
    row->addWidget(new GlyphLabel(Icon::newReleases, 18, &StudioColors::accent), 0, Qt::AlignVCenter);
    auto* statusColumn = new QVBoxLayout;
    statusColumn->setSpacing(4);
    status_ = new ThemedLabel(&TextTheme::bodySmall);
    status_->setWordWrap(true);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("update-banner-progress"));
    StudioTheme::setVariant(progress_, "line");
    progress_->setFixedHeight(3);
    progress_->setTextVisible(false);
    progress_->setRange(0, 1000);
    statusColumn->addStretch(1);
    statusColumn->addWidget(status_);
    statusColumn->addWidget(progress_);
    statusColumn->addStretch(1);
    row->addLayout(statusColumn, 1);

    details_ = action("update-banner-details", "text");
    connect(details_, &QPushButton::clicked, this, [this] {
        if (updates_.available()) showUpdateDialog(this, updates_, *updates_.available(), open_);
    });
    install_ = action("update-banner-install", "filled");
    connect(install_, &QPushButton::clicked, this, [this] { updates_.install(); });
    download_ = action("update-banner-download", "tonal");
    connect(download_, &QPushButton::clicked, this, &UpdateBanner::_download);
    spinner_ = new Spinner(18, 2);
    close_ = new IconButton(Icon::close, 16);
    close_->setObjectName(QStringLiteral("update-banner-close"));
    connect(close_, &IconButton::clicked, this, [this] { updates_.dismiss(); });
    for (QWidget* widget : std::initializer_list<QWidget*>{details_, install_, download_, spinner_, close_})
        row->addWidget(widget, 0, Qt::AlignVCenter);

    connect(&updates_, &UpdateCheck::changed, this, [this] {
        _refresh();
        _showWhatsNew();
    });
    _refresh();
}

void UpdateBanner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    // After the first frame.
    QTimer::singleShot(0, this, &UpdateBanner::_showWhatsNew);
}

void UpdateBanner::_showWhatsNew() {
    if (!updates_.whatsNew() || !shownOnce_ || !isVisible()) return;
    const std::optional<AppUpdate> update = updates_.whatsNewShown();
    QTimer::singleShot(0, this, [this, update = *update] { showUpdateDialog(this, updates_, update, {}, true); });
}

void UpdateBanner::_download() {
    const std::optional<AppUpdate>& update = updates_.available();
    if (!update) return;
    try {
        open_(update->url);
    } catch (const std::exception& error) {
        showSnackBar(this, failureText(error));
    }
}

void UpdateBanner::_refresh() {
    const std::optional<AppUpdate>& update = updates_.available();
    bar_->setVisible(update.has_value());
    if (!update) return;
    const UpdateStage stage = updates_.selfUpdate() ? updates_.stage() : UpdateStage::none;
    const l10n::Params params{{"version", update->version},
                              {"current", updates_.currentVersion().value_or(QStringLiteral("?"))},
                              {"n", static_cast<int>(std::lround(updates_.progress() * 100))}};
    QString text;
    switch (stage) {
    case UpdateStage::downloading: text = QStringLiteral("Downloading Orvela {version}… {n}%"); break;
    case UpdateStage::ready:
        text = update->force ? QStringLiteral("Orvela {version} will open the system installer the next time the app starts.")
                             : QStringLiteral("Orvela {version} is ready to install (you have {current}).");
        break;
    case UpdateStage::installing:
        text = QStringLiteral("Orvela {version} is in the system installer; start the app again when it is done.");
        break;
    case UpdateStage::failed:
        text = QStringLiteral("Orvela {version} could not install itself; download it and install it by hand.");
        break;
    case UpdateStage::none: text = QStringLiteral("Orvela {version} is out (you have {current})."); break;
    }
    status_->setText(l10n::tr(text, params));
    status_->setObjectName(QStringLiteral("update-banner-") + stageName(stage));
    status_->setMaximumHeight(2 * status_->fontMetrics().lineSpacing());
    progress_->setVisible(stage == UpdateStage::downloading);
    progress_->setValue(static_cast<int>(std::lround(updates_.progress() * 1000)));

    details_->setVisible(update->hasNote());
    details_->setText(l10n::tr(QStringLiteral("What’s new")));
    install_->setVisible(stage == UpdateStage::ready);
    if (update->force) {
        StudioTheme::setVariant(install_, "text");
        install_->setIcon({});
        install_->setText(l10n::tr(QStringLiteral("Update now")));
    } else {
        StudioTheme::setVariant(install_, "filled");
        install_->setIcon(glyphIcon(Icon::restartAlt, 18, StudioTheme::colors(this).onAccent));
        install_->setText(l10n::tr(QStringLiteral("Install update")));
    }
    download_->setVisible(stage == UpdateStage::none || stage == UpdateStage::failed);
    download_->setText(l10n::tr(QStringLiteral("Download the new version")));
    spinner_->setVisible(stage == UpdateStage::installing);
    close_->setVisible(stage != UpdateStage::installing);
    close_->setToolTip(l10n::tr(QStringLiteral("Close")));
}

bool UpdateBanner::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange: _refresh(); break;
    default: break;
    }
    return QWidget::event(event);
}
