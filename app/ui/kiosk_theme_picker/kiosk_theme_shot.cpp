/*
 * Loads one preview picture of a skin and paints it into a rounded box. `setShot` does the
 * reading, at once and on the calling thread, and keeps the decoded image; `paintEvent` only draws
 * what is kept. The folder is one value shared by the whole process and consulted at each
 * `setShot`, so a change of folder does not touch pictures already loaded.
 */
#include "app/ui/kiosk_theme_picker/kiosk_theme_shot.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

#include "app/kiosk/kiosk_theme.h"
#include "app/l10n/tr.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kHintWidth = 320;
constexpr qreal kMarkShare = 0.3;
constexpr qreal kMarkMax = 48;

// Empty stands for the program's own folder. Being a function's static, it is made on first use
// and needs no order of initialisation.
std::optional<QString>& pictureFolder() {
    static std::optional<QString> folder;
    return folder;
}

// An id that is not in `kThemeScreens` comes back as it is, so the accessible name still says
// something.
QString screenLabel(const QString& screen) {
    for (const ThemeScreen& known : kThemeScreens)
        if (screen == QLatin1String(known.id)) return l10n::tr(QString::fromLatin1(known.label));
    return screen;
}

// The largest rectangle of `aspect` inside `area`, centred.
QRectF centred(const QRectF& area, qreal aspect) {
    // An area of 400 by 200 at aspect 1.6 gives min(400, 320) = 320 by 200, with 40 left free on
    // either side.
    const qreal width = std::min(area.width(), area.height() * aspect);
    const QSizeF size(width, width / aspect);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

KioskThemeShot::KioskThemeShot(const KioskTheme& theme, const QString& screen, qreal radius, QWidget* parent)
    : QWidget(parent), radius_(radius) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setShot(theme, screen);
}

void KioskThemeShot::setShot(const KioskTheme& theme, const QString& screen) {
    setObjectName(QStringLiteral("theme-shot-") + theme.id + QLatin1Char('-') + screen);
    setAccessibleName(theme.name() + QStringLiteral(", ") + screenLabel(screen));
    const QString folder = pictureFolder().value_or(QCoreApplication::applicationDirPath());
    QImageReader reader(folder + QLatin1Char('/') + theme.preview(screen));
    // A failed read gives a null image, which also drops the previous skin's picture; painting and
    // `hasPicture` both go by that.
    picture_ = reader.read();
    update();
}

int KioskThemeShot::heightForWidth(int width) const { return qRound(width / kAspect); }

QSize KioskThemeShot::sizeHint() const { return {kHintWidth, heightForWidth(kHintWidth)}; }

void KioskThemeShot::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    // The half pixel taken off each edge puts the 1-pixel outline fully inside the widget.
    const QRectF box = centred(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kAspect);
    QPainterPath outline;
    outline.addRoundedRect(box, radius_, radius_);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.fillPath(outline, colors.surface);
    if (picture_.isNull()) {
        // The mark grows with the box up to a limit: a box 120 high gives 36, one 200 high would
        // give 60 and gets 48.
        const qreal size = std::min(kMarkMax, box.height() * kMarkShare);
        painter.setFont(iconFont(size));
        painter.setPen(colors.textMuted);
        painter.drawText(box, Qt::AlignCenter, iconText(Icon::image));
    } else {
        // Cropped to cover: the picture's middle part of the box's aspect.
        const QRectF source = centred(QRectF(picture_.rect()), kAspect);
        painter.save();
        painter.setClipPath(outline);
        painter.drawImage(box, picture_, source);
        // Lifts the clip before the outline is drawn; otherwise the outer half of its line would
        // be cut away.
        painter.restore();
    }
    painter.setPen(QPen(colors.line, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

ScopedThemePictures::ScopedThemePictures(QString folder) { pictureFolder() = std::move(folder); }

// Goes back to the program's folder, not to one set earlier, so these objects are not meant to be
// nested.
ScopedThemePictures::~ScopedThemePictures() { pictureFolder().reset(); }
