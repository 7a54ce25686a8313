/*
 * Keeps the canvas in step with the controller. Each `changed` runs `_show`, which decodes a new
 * JPEG into `picture_` or takes over the failure text, then sets which child is visible and has
 * `_place` centre it. The picture box paints straight from `picture_`, so replacing that image and
 * calling `update` is enough to show it. A controller without a preview brings up the spinner and
 * leaves picture and error text as they were.
 */
#include "app/ui/panels/id_photo_preview.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QResizeEvent>

#include "app/ui/panels/id_photo_controller.h"
#include "app/ui/spinner.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSpinnerSide = 40;
constexpr qreal kShadowBlur = 24;
const QColor kShadow(0, 0, 0, 102);

// Paints the picture over its whole box; the box is sized to the picture's aspect ratio.
class PictureBox : public QWidget {
public:
    // Keeps a reference, so the image has to outlive every paint; `IdPhotoPreview` passes its own
    // member.
    PictureBox(const QImage& picture, QWidget* parent) : QWidget(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }

private:
    const QImage& picture_;
};

}  // namespace

IdPhotoPreview::IdPhotoPreview(IdPhotoController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName("id-photo-preview");
    spinner_ = new Spinner(kSpinnerSide, 4, this);
    error_ = new ThemedLabel(&TextTheme::titleMedium, this);
    error_->setObjectName("id-photo-error");
    error_->setTextFormat(Qt::PlainText);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    pictureBox_ = new PictureBox(picture_, this);
    pictureBox_->setObjectName("id-photo-picture");
    auto* shadow = new QGraphicsDropShadowEffect(pictureBox_);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 0);
    shadow->setColor(kShadow);
    pictureBox_->setGraphicsEffect(shadow);
    connect(&controller, &IdPhotoController::changed, this, &IdPhotoPreview::_show);
    _show();
}

// Goes by visibility as well as text, so it is also empty while the widget or one of its parents
// is hidden.
QString IdPhotoPreview::error() const { return error_->isVisible() ? error_->text() : QString(); }

void IdPhotoPreview::_show() {
    const std::optional<IdPhotoController::Preview>& preview = controller_.preview();
    const QString* failure = preview ? std::get_if<QString>(&*preview) : nullptr;
    if (preview && !failure) {
        const QByteArray& bytes = std::get<QByteArray>(*preview);
        // Every notification brings the newest preview again: it is decoded once. One that
        // does not decode keeps the picture before.
        QImage decoded;
        // The buffer's address tells previews apart without comparing bytes. `shownBytes_` shares
        // that buffer and keeps it alive, so a later preview cannot turn up at the same address.
        if (bytes.constData() != shownBytes_.constData() && decoded.loadFromData(bytes, "JPEG")) {
            shownBytes_ = bytes;
            picture_ = std::move(decoded);
            error_->clear();
        }
    } else if (failure) {
        // The engine's state errors carry a prefix the operator has no use for.
        QString text = *failure;
        // 11 is the prefix's length with its trailing space: "Bad state: no face" shows as "no
        // face".
        if (text.startsWith(QStringLiteral("Bad state: "))) text.remove(0, 11);
        error_->setText(text);
        picture_ = QImage();
        shownBytes_.clear();
    }
    const bool showsError = !error_->text().isEmpty();
    spinner_->setVisible(!preview);
    error_->setVisible(showsError);
    pictureBox_->setVisible(!picture_.isNull() && !showsError);
    _place();
    pictureBox_->update();
}

void IdPhotoPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void IdPhotoPreview::_place() {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    error_->setGeometry(rect());
    if (picture_.isNull()) return;
    // A 300 x 400 picture in an 800 x 600 widget is fitted to 450 x 600 and placed at x 175, y 0.
    const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
    pictureBox_->setGeometry(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted));
}
