#include "app/ui/update/update_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <exception>
#include <qcoro/qcorotask.h>

#include "app/services/settings/maker_host.h"
#include "app/services/settings/trusted_roots.h"
#include "app/support/http_exchange.h"
#include "app/support/regular_file.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr std::chrono::seconds kToHeaders{10};
constexpr std::chrono::seconds kToEnd{30};
constexpr qreal kPlaceholderSize = 32;

// Outlives every picture, so that no request dies with its widget.
QNetworkAccessManager& pictureClient() {
    static QNetworkAccessManager* client = Overrides::createHttpClient(QCoreApplication::instance());
    return *client;
}

QImage decoded(const QByteArray& bytes) { return QImage::fromData(bytes); }

QCoro::Task<> load(QPointer<UpdatePicture> picture, QUrl url) {
    QImage image;
    try {
        auto exchange = http::exchange(pictureClient(), maker::request(url), QByteArrayLiteral("GET"), std::nullopt,
                                       {kToHeaders, kToEnd, UpdatePicture::maxBytes});
        const http::Answer answer = co_await exchange;
        if (answer.status == 200 && !answer.cutOff) image = decoded(answer.body);
    } catch (const std::exception&) {
        // The placeholder stays.
    }
    if (picture) picture->setPicture(std::move(image));
}

}  // namespace

UpdatePicture::UpdatePicture(const QUrl& image, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("update-image"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const QString scheme = image.scheme().toLower();
    if (scheme == QLatin1String("file")) {
        try {
            const std::string bytes = regular_file::read(image.toLocalFile().toStdString(), maxBytes);
            picture_ = decoded(QByteArray::fromStdString(bytes));
        } catch (const std::exception&) {
            // Not a regular file, too large or unreadable: the placeholder.
        }
    } else if (scheme == QLatin1String("https") || scheme == QLatin1String("http")) {
        load(this, image);
    }
}

void UpdatePicture::setPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
    emit settled();
}

void UpdatePicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const StudioColors& colors = StudioTheme::colors(this);
    painter.fillRect(rect(), colors.panel);
    if (picture_.isNull()) {
        painter.setFont(iconFont(kPlaceholderSize));
        painter.setPen(colors.textMuted);
        painter.drawText(rect(), Qt::AlignCenter, iconText(Icon::image));
        return;
    }
    // Cropped to fill: the picture's middle at the area's ratio.
    const QSizeF area = size();
    const QSizeF source = picture_.size();
    const qreal scale = std::max(area.width() / source.width(), area.height() / source.height());
    const QSizeF shown(area.width() / scale, area.height() / scale);
    const QRectF from((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture_, from);
}
