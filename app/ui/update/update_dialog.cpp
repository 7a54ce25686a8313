#include "app/ui/update/update_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <qcoro/qcorosignal.h>

#include "app/l10n/tr.h"
#include "app/services/update/update_check.h"
#include "app/ui/navigator.h"
#include "app/ui/popup_route.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"
#include "app/ui/update/update_picture.h"

namespace {

constexpr int kPadding = 24;
constexpr int kBadge = 40;

// The 40-pixel circle in `accentSoft` behind the dialog's icon.
class Badge : public QWidget {
public:
    Badge(Icon icon, QWidget* parent) : QWidget(parent) {
        setFixedSize(kBadge, kBadge);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new GlyphLabel(icon, 22, &StudioColors::text), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(StudioTheme::colors(this).accentSoft);
        painter.drawEllipse(rect());
    }
};

QPushButton* button(const char* key, const char* variant, QWidget* parent) {
    auto* made = new QPushButton(parent);
    made->setObjectName(QString::fromLatin1(key));
    made->setCursor(Qt::PointingHandCursor);
    StudioTheme::setVariant(made, variant);
    return made;
}

void setGlyph(QPushButton* target, Icon icon, bool enabled) {
    const StudioColors& colors = StudioTheme::colors(target);
    target->setIcon(glyphIcon(icon, 18, enabled ? colors.onAccent : colors.textMuted));
    target->setIconSize({18, 18});
}

int percent(double progress) { return static_cast<int>(std::lround(progress * 100)); }

}  // namespace

UpdateDialog::UpdateDialog(UpdateCheck& updates, AppUpdate update, bool whatsNew, OpenAction open, QWidget* parent)
    : QDialog(parent), updates_(updates), update_(std::move(update)), whatsNew_(whatsNew), open_(std::move(open)) {
    setObjectName(whatsNew_ ? QStringLiteral("whats-new") : QStringLiteral("update-dialog"));
    setModal(true);
    const QString version = update_.version;
    const QString current = updates_.currentVersion().value_or(QStringLiteral("?"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (update_.image) column->addWidget(new UpdatePicture(*update_.image, this));

    auto* body = body_ = new QWidget;
    auto* items = new QVBoxLayout(body);
    items->setContentsMargins(kPadding, kPadding, kPadding, 0);
    items->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new Badge(whatsNew_ ? Icon::celebration : Icon::newReleases, body), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new ThemedLabel(&TextTheme::headlineSmall);
    auto* line = new ThemedLabel(&TextTheme::bodySmall);
    title->setWordWrap(true);
    line->setWordWrap(true);
    if (whatsNew_) {
        title->setText(l10n::tr(QStringLiteral("What’s new in Orvela {version}"), {{"version", version}}));
        line->setText(l10n::tr(QStringLiteral("This computer was just updated.")));
    } else {
        title->setText(l10n::tr(QStringLiteral("Orvela {version} is here"), {{"version", version}}));
        line->setText(l10n::tr(QStringLiteral("You have {current}."), {{"current", current}}));
    }
    titles->addWidget(title);
    titles->addWidget(line);
    heading->addLayout(titles, 1);
    items->addLayout(heading);
    if (const QStringList points = update_.points(); !points.isEmpty()) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("update-points"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        for (const QString& point : points) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            // The mark sits 1 pixel lower than the text's top.
            auto* markColumn = new QVBoxLayout;
            markColumn->setContentsMargins(0, 1, 0, 0);
            markColumn->addWidget(new GlyphLabel(Icon::checkCircle, 18, &StudioColors::success, true));
            markColumn->addStretch(1);
            auto* text = new ThemedLabel(&TextTheme::bodyLarge);
            text->setWordWrap(true);
            text->setText(point);
            row->addLayout(markColumn);
            row->addWidget(text, 1, Qt::AlignTop);
            rows->addLayout(row);
        }
        items->addWidget(list);
    }
    items->addStretch(1);
    auto* scroll = scroll_ = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(kPadding, 16, kPadding, kPadding);
    actions->setSpacing(8);
    actions->addStretch(1);
    if (whatsNew_) {
        QPushButton* ok = button("whats-new-ok", "filled", this);
        ok->setText(l10n::tr(QStringLiteral("Got it")));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        actions->addWidget(ok);
    } else {
        QPushButton* later = button("update-later", "text", this);
        later->setText(l10n::tr(QStringLiteral("Not now")));
        connect(later, &QPushButton::clicked, this, &QDialog::reject);
        actions->addWidget(later);
        install_ = button("update-install", "filled", this);
        install_->setText(l10n::tr(QStringLiteral("Install update")));
        installSpinner_ = spinnerIn(install_);
        connect(install_, &QPushButton::clicked, this, [this] { updates_.install(); });
        downloading_ = button("update-downloading", "filled", this);
        downloading_->setEnabled(false);
        downloadProgress_ = spinnerIn(downloading_);
        download_ = button("update-download", "filled", this);
        download_->setText(l10n::tr(QStringLiteral("Download the new version")));
        download_->setEnabled(static_cast<bool>(open_));
        connect(download_, &QPushButton::clicked, this, [this] {
            const OpenAction open = open_;
            const QUrl url = update_.url;
            accept();
            // The dialog is closed: a browser that does not open is not reported.
            try {
                open(url);
            } catch (const std::exception&) {
            }
        });
        for (QPushButton* action : {install_, downloading_, download_}) actions->addWidget(action);
        connect(&updates_, &UpdateCheck::changed, this, &UpdateDialog::_refresh);
    }
    column->addLayout(actions);
    setAutoFillBackground(true);
    _refresh();
    _fit();
}

void UpdateDialog::_refresh() {
    if (whatsNew_) return;
    const UpdateStage stage = updates_.selfUpdate() ? updates_.stage() : UpdateStage::none;
    const bool installing = stage == UpdateStage::installing;
    install_->setVisible(stage == UpdateStage::ready || installing);
    install_->setEnabled(!installing);
    installSpinner_->setVisible(installing);
    if (installing)
        install_->setIcon(blankIcon(18));
    else
        setGlyph(install_, Icon::restartAlt, true);
    downloading_->setVisible(stage == UpdateStage::downloading);
    downloading_->setIcon(blankIcon(18));
    downloading_->setIconSize({18, 18});
    downloadProgress_->setValue(updates_.progress());
    downloading_->setText(l10n::tr(QStringLiteral("Downloading… {n}%"), {{"n", percent(updates_.progress())}}));
    download_->setVisible(stage == UpdateStage::none || stage == UpdateStage::failed);
    setGlyph(download_, Icon::download, download_->isEnabled());
}

void UpdateDialog::_fit() {
    int width = maxWidth;
    int height = maxHeight;
    if (const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        width = std::min(width, window->width() - 2 * windowMargin);
        height = std::min(height, window->height() - 2 * windowMargin);
    }
    width = std::max(width, 200);
    height = std::max(height, 200);
    setFixedWidth(width);
    setMaximumHeight(height);
    // The body as tall as its wrapped text, the dialog as tall as that allows; it scrolls beyond.
    const int bodyHeight = body_->layout()->hasHeightForWidth() ? body_->layout()->totalHeightForWidth(width)
                                                                : body_->sizeHint().height();
    const int rest = sizeHint().height() - scroll_->sizeHint().height();
    scroll_->setMinimumHeight(std::min(bodyHeight, height - rest));
    resize(width, std::min(height, rest + bodyHeight));
}

bool UpdateDialog::event(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (!whatsNew_) _refresh();
    }
    return QDialog::event(event);
}

QCoro::Task<> showUpdateDialog(QWidget* context, UpdateCheck& updates, AppUpdate update, OpenAction open,
                               bool whatsNew) {
    co_await openPopup(context, QString(),
                       new UpdateDialog(updates, std::move(update), whatsNew, std::move(open), context->window()));
}
