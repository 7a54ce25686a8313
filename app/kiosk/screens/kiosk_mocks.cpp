/*
 * Draws scaled-down mock-ups of prints as stacked child widgets: cell contents from a caller's
 * builder, a frame picture decoded off the UI thread, and for slot frames a caption. The
 * constructors place the children at once. Pictures and the list of solid windows arrive later
 * through coroutines that hold the widget only by QPointer, so it may be destroyed while they
 * wait. A slot frame mock counts its outstanding answers and restacks its children when the solid
 * windows become known. A picture box must have its geometry before it is told to load, because
 * the decode size is taken from it.
 */
#include "app/kiosk/screens/kiosk_mocks.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

#include "app/engine/slot_frame_print.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/booth/online_orders.h"
#include "app/support/off_thread.h"
#include "app/ui/theme/font_size.h"
#include "app/ui/theme/studio_theme.h"

namespace {

const QColor kPlaceholderFill(0xE0, 0xE0, 0xE0);
const QColor kPlaceholderText(0x80, 0x80, 0x80);
constexpr qreal kPlaceholderTextSize = 13;

// The builder's content for cell `index` in `box` of `parent`, or the "slot {n}" placeholder.
QWidget* mockCell(const MockCellBuilder& build, int index, const QRectF& box, QWidget* parent) {
    // An unset builder and a builder that returns null both lead to the placeholder, which counts
    // from one: index 0 reads "slot 1".
    QWidget* content = build ? build(index) : nullptr;
    if (!content) {
        auto* placeholder = new QLabel(l10n::tr(QStringLiteral("slot {n}"), {{"n", index + 1}}));
        placeholder->setObjectName(QStringLiteral("mock-placeholder"));
        placeholder->setAlignment(Qt::AlignCenter);
        // Without this the label would not paint its Window colour and the grey box would be
        // missing.
        placeholder->setAutoFillBackground(true);
        QPalette palette = placeholder->palette();
        palette.setColor(QPalette::Window, kPlaceholderFill);
        palette.setColor(QPalette::WindowText, kPlaceholderText);
        placeholder->setPalette(palette);
        QFont font = placeholder->font();
        setLogicalPixelSize(font, kPlaceholderTextSize);
        placeholder->setFont(font);
        content = placeholder;
    }
    // Nothing here calls show(): the callers run this in their constructors, so the cells appear
    // together with the parent. On a parent already visible they would stay hidden.
    content->setParent(parent);
    // A child never draws outside its parent, so the rectangle is the clip.
    content->setGeometry(box.toAlignedRect());
    return content;
}

QRectF scaled(const QRectF& rect, qreal k) { return {rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k}; }

}  // namespace

MockPicture::MockPicture(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void MockPicture::load(const QString& path) {
    loading_ = true;
    // The raised number makes earlier decodes stale: if load 1 finishes after load 2 was asked, 1
    // no longer equals request_ and its picture is dropped.
    _load(this, ++request_, path, size());
}

QCoro::Task<> MockPicture::_load(QPointer<MockPicture> self, std::uint64_t request, QString path, QSize size) {
    auto decoding = offThread([path, size] {
        QImageReader reader(path);
        // The scaled size ignores the file's proportions, so the picture is stretched to the box.
        // A box without an area decodes at the file's own size.
        if (size.isValid() && !size.isEmpty()) reader.setScaledSize(size);
        return reader.read();
    });
    QImage picture = co_await decoding;
    // The null test must come first, since the widget may have gone during the wait.
    if (!self || request != self->request_) co_return;
    self->picture_ = std::move(picture);
    self->loading_ = false;
    self->update();
    // Sent for a failed decode too, with a null picture, so a listener counting answers still gets
    // its one. It comes last so that slots find the new state in place.
    emit self->loaded();
}

void MockPicture::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture_);
}

StripMock::StripMock(const StripLayout& layout, const BoothFrameStyle& style, MockCellBuilder cell, qreal height,
                     QWidget* parent)
    : QWidget(parent), layout_(frameLayoutOf(layout)), background_(QColor::fromRgba(style.colour)) {
    // The height decides the scale and the width follows: a layout of 600 x 1800 pixels at height
    // 450 has scale 0.25 and becomes 150 x 450.
    const qreal scale = height / layout_.pixelSize().height();
    setFixedSize(QSizeF(layout_.pixelSize().width() * scale, height).toSize());
    const std::vector<QRectF> cells = layout_.cells();
    for (std::size_t index = 0; index < cells.size(); ++index) mockCell(cell, int(index), scaled(cells[index], scale), this);
    // Created after the cells, so as the newest sibling it lies over them.
    auto* picture = new MockPicture(this);
    picture->setGeometry(rect());
    const std::filesystem::path asset = BoothFrameFiles::program().bundle / style.stripAsset(layout_);
    picture->load(QString::fromStdString(asset.string()));
}

void StripMock::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), background_); }

FrameTextPainter::FrameTextPainter(FrameText text, SlotFrame frame, qreal scale, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), frame_(std::move(frame)), scale_(scale) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrameTextPainter::set(FrameText text, SlotFrame frame, qreal scale) {
    // The slot rectangles are compared on their own besides the frame, so that a change in them
    // alone also redraws the caption.
    if (text == text_ && frame == frame_ && frame.slotRects() == frame_.slotRects() && scale == scale_) return;
    text_ = std::move(text);
    frame_ = std::move(frame);
    scale_ = scale;
    // A null image has size 0 x 0, which fails the size test in paintEvent and forces the caption
    // to be drawn again.
    drawn_ = QImage();
    update();
}

void FrameTextPainter::paintEvent(QPaintEvent*) {
    const QSize size = QSizeF(frame_.width() * scale_, frame_.height() * scale_).toSize();
    // Ordinary repaints reuse the cached image. The size alone is tested here, so any other change
    // has to go through set(), which clears the image.
    if (drawn_.size() != size) {
        drawn_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        drawn_.fill(Qt::transparent);
        QPainter caption(&drawn_);
        caption.setRenderHint(QPainter::Antialiasing);
        caption.setRenderHint(QPainter::TextAntialiasing);
        // The caption is laid out in the frame's own pixels and the painter shrinks it, which
        // keeps its proportions to the frame at any scale.
        caption.scale(scale_, scale_);
        text_.paint(caption, frame_.slotRects(), frame_.width(), frame_.height());
        ++paints_;
    }
    QPainter(this).drawImage(0, 0, drawn_);
}

SlotFramePictures SlotFramePictures::of(AppController& app) {
    OnlineOrders* online = &app.online();
    // The result holds plain pointers to what the controller hands out, so those objects must
    // outlive every use of it.
    return {&app.slotFrames(), [online](QString address) { return online->download(std::move(address)); }};
}

SlotFrameMock::SlotFrameMock(SlotFrame frame, std::optional<FrameText> text, MockCellBuilder slot, qreal heightBound,
                             qreal widthBound, SlotFramePictures pictures, QWidget* parent)
    : QWidget(parent), slotFrame_(std::move(frame)), empty_(slotFrame_.width() <= 0 || slotFrame_.height() <= 0) {
    if (empty_) {
        // A frame without a size has no scale: it keeps the bounds, empty.
        setFixedSize(QSizeF(widthBound, heightBound).toSize());
        return;
    }
    // The tighter bound wins: a 1200 x 1800 frame in a height of 450 and a width of 200 gets
    // min(0.25, 0.167) and becomes 200 x 300.
    scale_ = std::min(heightBound / slotFrame_.height(), widthBound / slotFrame_.width());
    setFixedSize(QSizeF(slotFrame_.width() * scale_, slotFrame_.height() * scale_).toSize());
    const std::vector<QRectF>& rects = slotFrame_.slotRects();
    for (std::size_t index = 0; index < rects.size(); ++index)
        slots_.push_back(mockCell(slot, int(index), scaled(rects[index], scale_), this));
    picture_ = new MockPicture(this);
    picture_->setGeometry(rect());
    if (text) {
        text_ = new FrameTextPainter(*text, slotFrame_, scale_, this);
        text_->setGeometry(rect());
    }
    _stack();
    const bool local = slotFrame_.path() && QFileInfo(*slotFrame_.path()).isFile();
    if (local) {
        // Two answers are awaited, the decoded picture and the solid windows. With neither a local
        // file nor a download the count stays 0 and ready() is true at once.
        waiting_ = 2;
        connect(picture_, &MockPicture::loaded, this, &SlotFrameMock::_settleOne);
        picture_->load(*slotFrame_.path());
        _solid(this, slotFrame_);
    } else if (slotFrame_.imageUrl() && pictures.store) {
        waiting_ = 1;
        _download(this, slotFrame_, std::move(pictures));
    }
}

void SlotFrameMock::_settleOne() {
    // picture() is public and may be loaded again, which sends loaded() again; the test keeps the
    // count from going below zero.
    if (waiting_ > 0) --waiting_;
}

// The frame is taken by value because the coroutine outlives the call that started it.
QCoro::Task<> SlotFrameMock::_solid(QPointer<SlotFrameMock> self, SlotFrame frame) {
    auto answering = slot_frame_print::solidSlotsOf(std::filesystem::path(frame.path()->toStdString()), frame.width(),
                                                    frame.height(), frame.slotRects());
    std::set<int> solid = co_await answering;
    if (!self) co_return;
    self->solid_ = std::move(solid);
    self->_stack();
    self->_settleOne();
}

QCoro::Task<> SlotFrameMock::_download(QPointer<SlotFrameMock> self, SlotFrame frame, SlotFramePictures pictures) {
    std::optional<SlotFrame> ready;
    try {
        auto readying = pictures.store->ready(std::move(frame), pictures.download);
        ready = co_await readying;
    } catch (const std::exception&) {
        // A picture that cannot be had draws nothing.
    }
    if (!self) co_return;
    // A failed download still settles, so ready() turns true although no picture will come.
    if (!ready || !ready->path()) {
        self->_settleOne();
        co_return;
    }
    // Connected before load() so that the signal ending the wait cannot be missed.
    connect(self->picture_, &MockPicture::loaded, self, &SlotFrameMock::_settleOne);
    self->picture_->load(*ready->path());
}

void SlotFrameMock::_stack() {
    // Bottom up: the windows under the picture, the picture, the windows over it, the caption.
    for (std::size_t index = 0; index < slots_.size(); ++index)
        if (!solid_.contains(int(index))) slots_[index]->raise();
    picture_->raise();
    for (int index : solid_)
        if (index >= 0 && std::size_t(index) < slots_.size()) slots_[std::size_t(index)]->raise();
    if (text_) text_->raise();
}

void SlotFrameMock::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), empty_ ? StudioTheme::colors(this).line : QColor(Qt::white));
}
