/*
 * Builds the style picker: a large preview that can be held to compare, a grid of look tiles, and
 * sliders for strength, tone and beauty. `StyleEditor` joins these parts, and `StyleScreen` and
 * `StylePanel` each wrap one with their own buttons. Controls only call `BoothStyle`; what they
 * show comes back through `refresh`, which reads the style and passes recipes down to preview and
 * tiles. The big photo renders live during a drag and goes through the thumbnail cache otherwise.
 * Style, controller and caches are held by reference and must outlive the widgets.
 */
#include "app/kiosk/screens/style_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <qcoro/qcorofuture.h>

#include "app/engine/editor_engine.h"
#include "app/kiosk/booth_style.h"
#include "app/kiosk/kiosk_controller.h"
#include "app/kiosk/kiosk_style.h"
#include "app/kiosk/kiosk_type.h"
#include "app/kiosk/screens/kiosk_buttons.h"
#include "app/kiosk/screens/kiosk_elements.h"
#include "app/kiosk/screens/kiosk_photos.h"
#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/services/looks/preset_store.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/icons.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kGap = 20;
constexpr int kLandscapeControls = 470;
constexpr int kLandscapeGap = 32;
constexpr int kPortraitControls = 620;
constexpr int kLandscapeColumns = 5;
constexpr int kPortraitColumns = 8;
constexpr int kActionGap = 16;
constexpr int kActionHeight = 80;
constexpr int kSampleInset = 12;
constexpr int kTileGap = 8;
// Width over height, so a tile 86 wide is 116 high. The height left under the square picture holds
// the name.
constexpr double kTileAspect = 0.74;
constexpr int kTileFrame = 4;
constexpr int kTileInset = 3;
constexpr int kTileNameGap = 6;
constexpr int kTabHeight = 54;
constexpr int kLabelColumn = 150;
constexpr int kValueColumn = 52;
constexpr int kSuggestedRow = 30;
// Fine enough that an amount from 0 to 1 comes back from the slider within 0.0005.
constexpr int kBeautySteps = 1000;
constexpr int kSpinnerSide = 40;
constexpr int kBadgeInset = 12;
constexpr qreal kBadgeIcon = 18;
constexpr int kEmptyIcon = 40;
constexpr int kTitleIcon = 28;
constexpr qreal kCloseIcon = 28;
constexpr int kCloseSide = 48;
// A suggestion this close to the strength is already taken.
constexpr double kSuggestedMatch = 0.01;
// The slider's full travel covers half the contrast range: 0.6 on the slider is stored as 0.3.
// `refresh` divides by it again, so both directions have to use the same factor.
constexpr double kContrastScale = 0.5;

const QString kBadgeSheet = QStringLiteral("background: rgba(0, 0, 0, 153); color: white; border-radius: 6px;");

// The renderer used when none is passed in. Path and adjustments are taken by value because the
// coroutine goes on after the call returns, and the lambda captures nothing that could be gone by
// then.
ThumbnailCache::Renderer engineLive() {
    return [](std::string path, Adjustments adjustments, int size) -> QCoro::Task<ThumbnailCache::Jpeg> {
        co_return co_await EditorEngine::renderPreviewInBackground(std::move(path), std::move(adjustments), size);
    };
}

// Leaves language changes out; widgets that also set translated text test for those themselves.
bool themeChange(const QEvent* event) {
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange;
}

// Rounds because a fraction times 100 can fall just short: 0.29 * 100 is slightly under 29 and
// would be cut to 28.
int percent(double amount) { return int(std::lround(amount * 100)); }

// A white line of small type on a dark, see-through badge.
QLabel* badgeLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Lets a press on the badge reach the photo under it, which would otherwise not react in that
    // spot.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void styleBadge(QLabel* label) {
    applyTextStyle(label, KioskType::small(label), Qt::white);
    label->setStyleSheet(kBadgeSheet + QStringLiteral("padding: 6px 10px;"));
}

}  // namespace

// --- StyleBigPhoto -----------------------------------------------------------------------

StyleBigPhoto::StyleBigPhoto(PhotoPtr photo, ThumbnailCache& cache, ThumbnailCache::Renderer live, QWidget* parent)
    : QWidget(parent),
      cache_(cache),
      live_(live ? std::move(live) : engineLive()),
      photo_(std::move(photo)),
      recipe_(photo_->adjustments()),
      spinner_(new Spinner(kSpinnerSide, 4, this)) {
    // Presses pass through to the `StyleComparePreview` around it, which handles the holding. In
    // the list above, `recipe_` is read from the member `photo_`, as the parameter has been moved
    // from; `photo_` therefore has to be declared before `recipe_`.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StyleBigPhoto::setRecipe(Adjustments recipe, bool live) {
    // The mode counts as well as the recipe: when a drag ends on the recipe already shown, `live`
    // turns false and the cached render is still requested.
    if (loaded_ && recipe == recipe_ && live == liveOn_) return;
    recipe_ = std::move(recipe);
    liveOn_ = live;
    // Before the first show the recipe is only stored, and `showEvent` loads the latest one.
    if (loaded_) _load();
}

void StyleBigPhoto::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show starts a render, so a photo that never becomes visible costs none.
    // Hiding and showing it again keeps the image it has.
    if (loaded_) return;
    loaded_ = true;
    _load();
}

void StyleBigPhoto::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void StyleBigPhoto::paintEvent(QPaintEvent*) {
    // Nothing is drawn until the first image has come; the spinner shows meanwhile. After that the
    // last image stays up while the next one renders.
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const FittedPicture fitted = fitPicture(image_.size(), rect(), KioskFit::contain);
    painter.drawImage(fitted.target, image_, fitted.source);
}

void StyleBigPhoto::_load() {
    if (liveOn_) {
        _renderLive();
        return;
    }
    // Any text naming the recipe alone tells its renders apart in the cache.
    const QString key = QStringLiteral("big:") + QString::fromStdString(recipe_.toJson().dump());
    // Marks the newest request, so that a slower, older one is dropped when it arrives. It is set
    // before the call because the coroutine starts running at once and compares against it.
    awaitedKey_ = key;
    _awaitCached(this, cache_.get(photo_->path().string(), key.toStdString(), recipe_), key);
}

void StyleBigPhoto::_renderLive() {
    // A cached image still on its way would show an older recipe over the live one.
    awaitedKey_.reset();
    // One render runs at a time. Changes that come in meanwhile only raise `again_`: ten slider
    // moves during one render lead to a single further render, with the last recipe.
    if (rendering_) {
        again_ = true;
        return;
    }
    // Set before the loop starts, as the coroutine runs straight away up to its first wait.
    rendering_ = true;
    _liveLoop(this);
}

void StyleBigPhoto::_show(const ThumbnailCache::Jpeg& jpeg) {
    const QImage decoded = QImage::fromData(jpeg.data(), int(jpeg.size()), "JPG");
    // Data that can't be decoded changes nothing: the previous image stays, or the spinner if
    // there was none.
    if (decoded.isNull()) return;
    image_ = decoded;
    spinner_->hide();
    update();
}

// `self` is a guarded pointer because the widget can be deleted while the render is awaited. `key`
// is a copy of the request's key, to compare with the newest one afterwards.
QCoro::Task<> StyleBigPhoto::_awaitCached(QPointer<StyleBigPhoto> self, QFuture<ThumbnailCache::Jpeg> rendering,
                                          QString key) {
    std::optional<ThumbnailCache::Jpeg> jpeg;
    try {
        jpeg = co_await ThumbnailCache::settled(std::move(rendering));
    } catch (const std::exception&) {
        // The image shown stays.
        co_return;
    }
    // Three cases end here: the widget is gone, there is no image, or the request is out of date
    // because a newer key was set or a live render cleared it. `self` has to be tested first,
    // before its member is read.
    if (!self || !jpeg || self->awaitedKey_ != key) co_return;
    self->_show(*jpeg);
}

QCoro::Task<> StyleBigPhoto::_liveLoop(QPointer<StyleBigPhoto> self) {
    try {
        do {
            // Cleared before the render reads the recipe. A change during the wait raises it
            // again; clearing it afterwards would lose that change and leave the older picture up.
            self->again_ = false;
            ThumbnailCache::Jpeg jpeg =
                co_await self->live_(self->photo_->path().string(), self->recipe_, kLiveSize);
            // The widget may have been deleted during the wait, so no member may be touched before
            // this test.
            if (!self) co_return;
            // The drag ended while this render ran. The cached image has been requested by then,
            // and showing this one could cover it.
            if (!self->liveOn_) break;
            self->_show(jpeg);
        } while (self->again_ && self->liveOn_);
    } catch (const std::exception&) {
        // The last image stays; the next change starts a new loop.
    }
    // Reached after a normal end, the break and an exception alike. If it stayed true, later live
    // changes would only raise `again_` and never render.
    if (self) self->rendering_ = false;
}

// --- StyleComparePreview -----------------------------------------------------------------

StyleComparePreview::StyleComparePreview(PhotoPtr photo, ThumbnailCache& cache, ThumbnailCache::Renderer live,
                                         QWidget* parent)
    : QWidget(parent),
      big_(new StyleBigPhoto(photo, cache, std::move(live), this)),
      label_(badgeLabel(this)),
      hint_(new QFrame(this)),
      hintText_(badgeLabel(hint_)),
      photo_(std::move(photo)),
      styled_(photo_->adjustments()) {
    // In the list above `big_` gets a copy of the photo before the parameter is moved into
    // `photo_`, and `styled_` then reads the member. The declarations have to keep that order.
    setObjectName(QStringLiteral("kiosk-style-preview-") + QString::fromStdString(photo_->path().string()));
    label_->setObjectName(QStringLiteral("kiosk-look-compare-label"));
    hint_->setObjectName(QStringLiteral("kiosk-look-compare-hint"));
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
    hint_->setStyleSheet(kBadgeSheet);
    auto* row = new QHBoxLayout(hint_);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    auto* icon = badgeLabel(hint_);
    icon->setFont(iconFont(kBadgeIcon));
    icon->setText(iconText(Icon::touchApp));
    icon->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    row->addWidget(icon);
    row->addWidget(hintText_);
    // Comes last, as it writes to every child created above.
    _refresh();
}

// Takes all three values before a single refresh, so no half-updated state is rendered. During a
// hold the new recipe is only stored and appears once the photo is let go.
void StyleComparePreview::setPreview(Adjustments styled, bool dragging, bool edited) {
    styled_ = std::move(styled);
    dragging_ = dragging;
    edited_ = edited;
    _refresh();
}

void StyleComparePreview::mousePressEvent(QMouseEvent* event) {
    _hold(true);
    // Accepting the press keeps the following mouse events coming here, so the release arrives
    // even when the finger has slid off the photo.
    event->accept();
}

void StyleComparePreview::mouseReleaseEvent(QMouseEvent* event) {
    _hold(false);
    event->accept();
}

bool StyleComparePreview::event(QEvent* event) {
    // A lost grab or a cancelled touch brings no release. Without this the original would stay on
    // screen as if still held.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::TouchCancel) _hold(false);
    return QWidget::event(event);
}

void StyleComparePreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void StyleComparePreview::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (themeChange(event) || event->type() == QEvent::LanguageChange) _refresh();
}

void StyleComparePreview::_hold(bool holding) {
    // A cancelled hold and a release can both arrive for one press; the second one then does
    // nothing.
    if (holding_ == holding) return;
    holding_ = holding;
    _refresh();
}

void StyleComparePreview::_refresh() {
    // Holding shows the photo's own adjustments cut down by `geometryOnly`, the same recipe as the
    // tile of the original. It is not rendered live even during a drag, since that recipe doesn't
    // change.
    big_->setRecipe(holding_ ? photo_->adjustments().geometryOnly() : styled_, dragging_ && !holding_);
    // Holding wins over edited, and with neither the text is empty and the badge hidden.
    const QString label = holding_ ? l10n::tr(QStringLiteral("Original"))
                          : edited_ ? l10n::tr(QStringLiteral("With your changes"))
                                    : QString();
    label_->setText(label);
    label_->setVisible(!label.isEmpty());
    hintText_->setText(l10n::tr(QStringLiteral("Hold the photo to see the original")));
    hint_->setVisible(!holding_);
    styleBadge(label_);
    applyTextStyle(hintText_, KioskType::small(hintText_), Qt::white);
    hintText_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Runs after the texts and fonts are set, because the badges are placed by their new sizes.
    _place();
}

void StyleComparePreview::_place() {
    big_->setGeometry(rect());
    label_->adjustSize();
    label_->move(kBadgeInset, kBadgeInset);
    hint_->adjustSize();
    // Measured from the right and bottom edges, so the hint has to take its size first: 260 wide
    // on a photo 800 wide, it starts at 800 - 260 - 12 = 528.
    hint_->move(width() - hint_->width() - kBadgeInset, height() - hint_->height() - kBadgeInset);
    label_->raise();
    hint_->raise();
}

// --- StyleLookTile -----------------------------------------------------------------------

StyleLookTile::StyleLookTile(QString lookId, QString name, ThumbnailCache& cache, QWidget* parent)
    : QAbstractButton(parent), lookId_(std::move(lookId)), cache_(cache) {
    // An empty id stands for the photo without a look, and gets a readable object name of its own.
    setObjectName(QStringLiteral("kiosk-look-") + (lookId_.isEmpty() ? QStringLiteral("original") : lookId_));
    setText(name);
    setAccessibleName(name);
    // Takes the focus by keyboard only, so a tap doesn't leave the dashed focus frame on the tile.
    setFocusPolicy(Qt::TabFocus);
}

// Keeps the picture widget and hands it the new recipe when there is one. It is created with the
// first photo and deleted when the photo goes, after which the tile paints a plain panel.
void StyleLookTile::setTile(const PhotoPtr& photo, const Adjustments& recipe, bool chosen) {
    chosen_ = chosen;
    if (!photo) {
        delete photo_;
        photo_ = nullptr;
    } else {
        // Names photo and look, so that the renders of different tiles don't share a key. The
        // recipe goes along as a separate argument.
        const QString key = QStringLiteral("kiosk-look:") + QString::fromStdString(photo->path().string()) +
                            QStringLiteral(":") + lookId_;
        if (photo_) {
            photo_->setRender(photo, key, recipe);
        } else {
            photo_ = new KioskRenderedPhoto(photo, cache_, key, recipe, KioskFit::cover, this);
            photo_->setAttribute(Qt::WA_TransparentForMouseEvents);
            photo_->setGeometry(_thumbnail());
            // A child added to a parent that is already on screen stays hidden until it is shown.
            photo_->show();
        }
    }
    update();
}

QRect StyleLookTile::_thumbnail() const {
    // Room for the chosen frame and a gap inside it: a tile 100 wide gets a square of 100 - 2 * 7
    // = 86. It is the same for unchosen tiles, so choosing one does not move its picture.
    const int inset = kTileFrame + kTileInset;
    return QRect(inset, inset, width() - 2 * inset, width() - 2 * inset);
}

void StyleLookTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (photo_) photo_->setGeometry(_thumbnail());
}

void StyleLookTile::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (themeChange(event)) update();
}

void StyleLookTile::paintEvent(QPaintEvent*) {
    const StudioColors& colors = StudioTheme::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, width(), width());
    if (chosen_) {
        painter.setPen(QPen(colors.accent, kTileFrame));
        painter.setBrush(Qt::NoBrush);
        // A pen is drawn centred on its line, so the square is pulled in by half the width, 2
        // pixels, to keep the whole frame inside the tile.
        painter.drawRect(square.adjusted(kTileFrame / 2.0, kTileFrame / 2.0, -kTileFrame / 2.0, -kTileFrame / 2.0));
    }
    if (!photo_) painter.fillRect(_thumbnail(), colors.panel);
    if (hasFocus()) {
        painter.setPen(QPen(colors.accent, 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    TextStyle style = KioskType::small(this);
    QFont font = style.font;
    // Set before the name is measured, because the bold name of the chosen tile is wider and may
    // have to be cut earlier.
    font.setBold(chosen_);
    painter.setFont(font);
    painter.setPen(colors.text);
    // What is left under the square: on a tile of 100 by 135 it starts at 106 and is 29 high.
    const QRect name(0, width() + kTileNameGap, width(), height() - width() - kTileNameGap);
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignTop,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, name.width()));
}

// --- StyleLookControls -------------------------------------------------------------------

double StyleLookControls::Slider::at(int position) const { return minimum + (1 - minimum) * position / steps; }

// The reverse of `at`: with a minimum of -1 and 40 steps, 0.05 gives 1.05 / 2 * 40 = 21, and
// `at(21)` gives 0.05 again. `text` is shown as passed, even if the value had to be clamped.
void StyleLookControls::Slider::show(double value, const QString& text) {
    const double within = std::clamp(value, minimum, 1.0);
    // Without this, moving the slider to the stored value would emit `valueChanged` and write the
    // rounded position back into the style.
    const QSignalBlocker blocked(slider);
    slider->setValue(int(std::lround((within - minimum) / (1 - minimum) * steps)));
    this->value->setText(text);
}

// Rounds before choosing the sign, so 12.6 reads "+13" while 0.4 and -0.3 both read "0".
QString StyleLookControls::signedText(double value) {
    const long whole = std::lround(value);
    return whole > 0 ? QStringLiteral("+%1").arg(whole) : QString::number(whole);
}

StyleLookControls::StyleLookControls(BoothStyle& style, ThumbnailCache& tiles, QWidget* parent)
    : QWidget(parent), style_(style), tiles_(tiles) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The bar holds the height: a style sheet's minimum would replace the buttons' own.
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kTabHeight);
    auto* tabs = new QHBoxLayout(bar);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    for (auto [tab, key, beauty] :
         {std::tuple{&toneTab_, "kiosk-tab-tone", false}, std::tuple{&beautyTab_, "kiosk-tab-beauty", true}}) {
        *tab = new QPushButton(bar);
        (*tab)->setObjectName(QString::fromLatin1(key));
        (*tab)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        (*tab)->setFocusPolicy(Qt::TabFocus);
        // A structured binding is not captured by every compiler the fuzz build uses.
        const bool opensBeauty = beauty;
        connect(*tab, &QPushButton::clicked, this, [this, opensBeauty] { _openTab(opensBeauty); });
        tabs->addWidget(*tab, 1);
    }
    column->addWidget(bar);

    // The tone page has to be added first and the beauty page second: `_openTab` and `_restyle`
    // address them as 0 and 1.
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_, 1);

    auto* tone = new QWidget(pages_);
    auto* toneColumn = new QVBoxLayout(tone);
    toneColumn->setContentsMargins(0, 0, 0, 0);
    toneColumn->setSpacing(12);
    grid_ = new QListWidget(tone);
    grid_->setObjectName(QStringLiteral("kiosk-look-grid"));
    grid_->setViewMode(QListView::IconMode);
    grid_->setMovement(QListView::Static);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setFlow(QListView::LeftToRight);
    grid_->setWrapping(true);
    grid_->setUniformItemSizes(true);
    // The tiles are buttons that report their own clicks and draw their own chosen frame, so the
    // view's selection would only add a second mark.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setFocusPolicy(Qt::NoFocus);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid_->viewport()->setAutoFillBackground(false);
    grid_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    // The cells follow the width the view leaves its tiles, known only once it is laid out.
    grid_->viewport()->installEventFilter(this);
    toneColumn->addWidget(grid_, 1);
    auto* divider = new QFrame(tone);
    divider->setObjectName(QStringLiteral("kiosk-style-divider"));
    divider->setFixedHeight(1);
    toneColumn->addWidget(divider);
    // Twenty steps from 0 to 1 make 5% a step. The first function runs during a drag, the second
    // when the value is settled.
    toneColumn->addWidget(_slider(
        QStringLiteral("kiosk-look-strength"), QStringLiteral("Strength"), 0, 20,
        [this](double v) { style_.previewLookStrength(v); }, [this](double v) { style_.setLookStrength(v); }, strength_));
    auto* suggestedRow = new QWidget(tone);
    // The row keeps its height when the button in it is hidden, so the sliders below don't jump as
    // the guest switches between the original and a look.
    suggestedRow->setFixedHeight(kSuggestedRow);
    auto* suggestedLine = new QHBoxLayout(suggestedRow);
    suggestedLine->setContentsMargins(kLabelColumn, 0, 0, 0);
    suggested_ = new QPushButton(suggestedRow);
    suggested_->setObjectName(QStringLiteral("kiosk-look-suggested"));
    suggested_->setFocusPolicy(Qt::TabFocus);
    suggested_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(suggested_, &QPushButton::clicked, this, [this] { style_.setLookStrength(style_.suggestedStrength()); });
    suggestedLine->addWidget(suggested_);
    suggestedLine->addStretch(1);
    toneColumn->addWidget(suggestedRow);
    // Forty steps from -1 to 1 make 0.05 a step, with the neutral 0 exactly at position 20.
    toneColumn->addWidget(_slider(
        QStringLiteral("kiosk-tone-exposure"), QStringLiteral("Brightness"), -1, 40,
        [this](double v) { style_.previewTone({.exposure = v}); }, [this](double v) { style_.setTone({.exposure = v}); },
        exposure_));
    toneColumn->addWidget(_slider(
        QStringLiteral("kiosk-tone-contrast"), QStringLiteral("Contrast"), -1, 40,
        [this](double v) { style_.previewTone({.contrast = v * kContrastScale}); },
        [this](double v) { style_.setTone({.contrast = v * kContrastScale}); }, contrast_));
    pages_->addWidget(tone);

    auto* beauty = new QWidget(pages_);
    auto* beautyColumn = new QVBoxLayout(beauty);
    beautyColumn->setContentsMargins(0, 4, 0, 0);
    beautyColumn->setSpacing(18);
    // Sized once, before any slider is made: `_slider` keeps the address of its row in the signal
    // handlers, and growing the vector later would leave them pointing at freed memory.
    beauty_.resize(KioskBeauty::all().size());
    for (std::size_t i = 0; i < KioskBeauty::all().size(); ++i) {
        // Copied so that the handlers below can hold it by value after the loop has moved on.
        const QString id = KioskBeauty::all()[i].id;
        const QString key = id == QStringLiteral("skinSmooth") ? QStringLiteral("kiosk-skin") : QStringLiteral("kiosk-beauty-") + id;
        beautyColumn->addWidget(_slider(
            key, KioskBeauty::all()[i].label, 0, kBeautySteps, [this, id](double v) { style_.previewBeauty(id, v); },
            [this, id](double v) { style_.setBeauty(id, v); }, beauty_[i]));
    }
    for (const char* note : {"Applies to every photo you take, and to every face in group photos.",
                             "Hold the big photo to compare with the original."}) {
        auto* line = new QLabel(beauty);
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        // The source text is kept on the label because `_restyle` translates from it again at each
        // language change; the visible text could not serve for that.
        line->setProperty("englishText", QString::fromUtf8(note));
        beautyColumn->addWidget(line);
    }
    beautyColumn->addStretch(1);
    pages_->addWidget(beauty);
    // Gives the tabs, sliders and notes created above their texts and colours, so it has to run
    // after all of them exist.
    _restyle();
}

// Fills `row` and returns the widget to place. `row` has to stay at the same address as long as
// the slider lives. A drag calls `preview` at each move and `set` once, on release.
QWidget* StyleLookControls::_slider(const QString& key, const QString& label, double minimum, int steps,
                                    std::function<void(double)> preview, std::function<void(double)> set, Slider& row) {
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row.minimum = minimum;
    row.steps = steps;
    row.label = new QLabel(line);
    row.label->setTextFormat(Qt::PlainText);
    row.label->setFixedWidth(kLabelColumn);
    row.label->setProperty("englishText", label);
    layout->addWidget(row.label);
    row.slider = new QSlider(Qt::Horizontal, line);
    row.slider->setObjectName(key);
    row.slider->setRange(0, steps);
    // A twentieth of the range per page key, at least one step: 50 of 1000, 2 of 40 and 1 of 20.
    row.slider->setPageStep(std::max(1, steps / 20));
    row.slider->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(row.slider, 1);
    row.value = new QLabel(line);
    row.value->setObjectName(key + QStringLiteral("-value"));
    row.value->setTextFormat(Qt::PlainText);
    row.value->setFixedWidth(kValueColumn);
    row.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(row.value);
    QSlider* slider = row.slider;
    const Slider* held = &row;
    connect(slider, &QSlider::sliderMoved, this, [held, preview](int position) { preview(held->at(position)); });
    connect(slider, &QSlider::sliderReleased, this, [held, set, slider] { set(held->at(slider->value())); });
    // Keys and taps on the track set the value at once.
    connect(slider, &QSlider::valueChanged, this, [held, set, slider](int position) {
        // During a drag this signal comes at each move as well; without the test each of them
        // would be settled with `set` and not merely previewed.
        if (!slider->isSliderDown()) set(held->at(position));
    });
    return line;
}

// `_placeTiles` divides by this number, so it must be above 0.
void StyleLookControls::setColumns(int columns) {
    if (columns_ == columns) return;
    columns_ = columns;
    _placeTiles();
}

void StyleLookControls::refresh(const std::vector<QString>& looks, const PhotoPtr& photo) {
    const PresetStore& presets = style_.app().presets();
    // Tiles are made again only when the list of looks differs. Otherwise they are updated in
    // place, which keeps their pictures, the focus and the scroll position.
    if (looks != shownLooks_) {
        // The view would only schedule its tiles' deletion: gone now, they leave no stale
        // children behind.
        for (StyleLookTile* tile : shownTiles_) delete tile;
        grid_->clear();
        shownTiles_.clear();
        shownLooks_ = looks;
        for (const QString& id : looks) {
            // Every id but the empty one needs an existing preset, as the result is used without a
            // test. `StyleEditor` sees to that by passing its list through `offeredLooks`.
            const QString name = id.isEmpty() ? l10n::tr(QStringLiteral("Original")) : presets.byId(id)->name();
            auto* tile = new StyleLookTile(id, name, tiles_);
            connect(tile, &QAbstractButton::clicked, this, [this, id] { style_.chooseLook(id); });
            auto* item = new QListWidgetItem(grid_);
            // The view owns the tile from here on; `shownTiles_` only points to it and has to be
            // emptied whenever the tiles are deleted.
            grid_->setItemWidget(item, tile);
            shownTiles_.push_back(tile);
        }
        // New tiles have no size yet, and no resize of the view need follow to give them one.
        _placeTiles();
    }
    const KioskStyle& style = style_.style();
    for (StyleLookTile* tile : shownTiles_) {
        // The tile shows the look as its preset stands, on this photo: the guest's strength, tone
        // and beauty are not part of it. Without a photo the recipe is empty and goes unused.
        tile->setTile(photo, photo ? StyleEditor::withLook(*photo, tile->lookId(), presets) : Adjustments{},
                      tile->lookId() == style.lookId());
    }

    // Strength means nothing without a look, so the slider is disabled, a dash stands for the
    // figure and the suggestion is hidden.
    const bool look = !style.lookId().isEmpty();
    strength_.slider->setEnabled(look);
    strength_.show(style.strength(), look ? QStringLiteral("%1%").arg(percent(style.strength())) : QStringLiteral("–"));
    suggested_->setVisible(look);
    suggested_->setText(l10n::tr(QStringLiteral("Suggested: {n}%"), {{"n", qlonglong(percent(style_.suggestedStrength()))}}));
    suggested_->setAccessibleName(suggested_->text());
    // Compared with a tolerance, as the slider's steps need not hit the suggestion exactly: 0.805
    // against 0.8 counts as taken and disables the button.
    suggested_->setEnabled(std::abs(style.strength() - style_.suggestedStrength()) >= kSuggestedMatch);
    exposure_.show(style.exposure(), signedText(style.exposure() * 100));
    // Undoes the scale applied by the slider's handlers: a stored 0.3 puts the slider at 0.6 and
    // reads "+60".
    contrast_.show(style.contrast() / kContrastScale, signedText(style.contrast() / kContrastScale * 100));
    for (std::size_t i = 0; i < beauty_.size(); ++i) {
        const double amount = style.beautyOf(KioskBeauty::all()[i].id);
        beauty_[i].show(amount, QString::number(percent(amount)));
    }
}

bool StyleLookControls::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the result of the base class is returned, so the view still gets the resize
    // and lays itself out.
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) _placeTiles();
    return QWidget::eventFilter(watched, event);
}

void StyleLookControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (themeChange(event) || event->type() == QEvent::LanguageChange) _restyle();
}

void StyleLookControls::_placeTiles() {
    // Rounded down so that all columns fit the row: 470 over 5 gives cells of 94, tiles of 86 by
    // 116 and a grid of 94 by 124. A view without width yet still gets a cell of 1.
    const int cell = std::max(1, grid_->viewport()->width() / columns_);
    const int side = cell - kTileGap;
    const QSize tile(side, int(std::lround(side / kTileAspect)));
    grid_->setGridSize(QSize(cell, tile.height() + kTileGap));
    for (int i = 0; i < grid_->count(); ++i) {
        grid_->item(i)->setSizeHint(tile);
        grid_->itemWidget(grid_->item(i))->setFixedSize(tile);
    }
}

void StyleLookControls::_openTab(bool beauty) {
    beautyOpen_ = beauty;
    pages_->setCurrentIndex(beauty ? 1 : 0);
    // The open tab is told apart by its colours alone, so both buttons have to be styled again.
    _restyle();
}

void StyleLookControls::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    toneTab_->setText(l10n::tr(QStringLiteral("Colour tone")));
    beautyTab_->setText(l10n::tr(QStringLiteral("Beauty")));
    for (QPushButton* tab : {toneTab_, beautyTab_}) {
        // True when the tab and the open page match: the beauty tab while beauty is open, the tone
        // tab while it isn't.
        const bool open = (tab == beautyTab_) == beautyOpen_;
        tab->setAccessibleName(tab->text());
        tab->setFont(KioskType::bodyStrong(tab).font);
        tab->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; background: %1; color: %2; border: 1px solid %3; }"
                                          "QPushButton:focus { border: 3px solid %4; }")
                               .arg(open ? colors.text.name() : colors.panel.name(),
                                    open ? colors.background.name() : colors.text.name(), colors.line.name(),
                                    colors.accent.name()));
    }
    // Used without a null test; the constructor creates the divider before its first call here,
    // and the name must stay the same in both places.
    findChild<QFrame*>(QStringLiteral("kiosk-style-divider"))
        ->setStyleSheet(QStringLiteral("background: %1;").arg(colors.line.name()));
    // The numbers belong together. A handle 22 high on a groove of 4 needs (22 - 4) / 2 = 9 above
    // and below to sit centred, and half its width, 11, is the groove's side margin, so the handle
    // stays inside the slider at both ends.
    const QString sliderSheet =
        QStringLiteral("QSlider { min-height: 36px; border: 2px solid transparent; border-radius: 6px; }"
                       "QSlider:focus { border-color: %1; }"
                       "QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; margin: 0 11px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %1; width: 22px; height: 22px; margin: -9px -11px;"
                       " border-radius: 11px; }"
                       "QSlider::handle:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: %2; }")
            .arg(colors.accent.name(), colors.line.name());
    std::vector<Slider*> rows{&strength_, &exposure_, &contrast_};
    for (Slider& row : beauty_) rows.push_back(&row);
    for (Slider* row : rows) {
        const QString label = l10n::tr(row->label->property("englishText").toString());
        row->label->setText(label);
        row->slider->setAccessibleName(label);
        row->slider->setStyleSheet(sliderSheet);
        applyTextStyle(row->label, KioskType::body(row->label), colors.text);
        applyTextStyle(row->value, KioskType::bodyStrong(row->value), colors.text);
    }
    // Takes direct children only: the labels of the sliders sit one level deeper and were styled
    // in the loop above, in another type and colour.
    for (QLabel* note : pages_->widget(1)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!note->property("englishText").isValid()) continue;
        note->setText(l10n::tr(note->property("englishText").toString()));
        applyTextStyle(note, KioskType::small(note), colors.textMuted);
    }
    suggested_->setFont(KioskType::small(suggested_).font);
    suggested_->setStyleSheet(QStringLiteral("QPushButton { min-height: 0; background: transparent; color: %1; border: 2px solid transparent;"
                                             " border-radius: 4px; padding: 0 6px; }"
                                             "QPushButton:disabled { color: %2; }"
                                             "QPushButton:focus { border-color: %1; }")
                                  .arg(colors.accent.name(), colors.textMuted.name()));
}

// --- StyleEditor -------------------------------------------------------------------------

std::vector<QString> StyleEditor::offeredLooks(const QStringList& ids, const PresetStore& presets) {
    // Keeps the order of `ids` and drops those whose preset no longer exists. The empty id passes,
    // as it stands for the photo without a look.
    std::vector<QString> offered;
    for (const QString& id : ids)
        if (id.isEmpty() || presets.byId(id)) offered.push_back(id);
    return offered;
}

Adjustments StyleEditor::withLook(const Photo& photo, const QString& lookId, const PresetStore& presets) {
    const std::optional<Preset> look = lookId.isEmpty() ? std::nullopt : presets.byId(lookId);
    // Reached for the empty id and also for one without a preset, so a look that was removed shows
    // the photo unstyled.
    if (!look) return photo.adjustments().geometryOnly();
    const AdjustmentFields& framing = photo.adjustments().fields();
    // Colours come from the look, but crop, frame, rotation and flips from the photo. Without
    // these fields, choosing a look would change how the picture is framed.
    return look->adjustments().copyWith({.crop = framing.crop,
                                         .frame = framing.frame,
                                         .rotation = framing.rotation,
                                         .flipHorizontal = framing.flipH,
                                         .flipVertical = framing.flipV});
}

StyleEditor::StyleEditor(BoothStyle& style, ThumbnailCache& tiles, ThumbnailCache& big, std::vector<QWidget*> actions,
                         Options options, QWidget* parent)
    : QWidget(parent),
      style_(style),
      big_(big),
      live_(std::move(options.live)),
      sample_(std::move(options.sample)),
      area_(new QWidget(this)),
      empty_(new QWidget(area_)),
      emptySpinner_(new Spinner(kSpinnerSide, 4, empty_)),
      emptyIcon_(new QLabel(empty_)),
      emptyText_(new QLabel(empty_)),
      controls_(new StyleLookControls(style, tiles, this)),
      actions_(new QWidget(this)) {
    area_->setObjectName(QStringLiteral("kiosk-style-photo-area"));
    area_->setAttribute(Qt::WA_StyledBackground);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptySpinner_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    emptyColumn->setSpacing(12);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setWordWrap(true);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyIcon_->setText(iconText(Icon::photoCamera));
    // Only an editor that was given a sample source gets the button. The pointers stay null
    // otherwise, which is why `refresh` and `_place` test for it.
    if (sample_) {
        sampleButton_ = new KioskSecondaryButton(l10n::tr(QStringLiteral("New sample photo")), sample_->take,
                                                 Icon::photoCamera, 56, area_);
        sampleButton_->setObjectName(QStringLiteral("kiosk-style-sample"));
        sampleSpinner_ = spinnerIn(sampleButton_);
    }
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kActionGap);
    row->addStretch(1);
    for (QWidget* action : actions) {
        // The buttons come from the caller without a parent and belong to the editor from here on.
        action->setParent(actions_);
        row->addWidget(action);
    }
    _restyleEmpty();
    refresh();
}

void StyleEditor::refresh() {
    const PhotoPtr& photo = style_.stylePhoto();
    // Compared by path: the same picture with other adjustments keeps its preview and the image on
    // it, while a new picture gets a new widget, starting with the spinner.
    if (preview_ && (!photo || preview_->photo()->path() != photo->path())) {
        delete preview_;
        preview_ = nullptr;
    }
    if (photo && !preview_) {
        preview_ = new StyleComparePreview(photo, big_, live_, area_);
        preview_->setGeometry(area_->rect());
        preview_->show();
    }
    // `photo` can be dereferenced here: the steps above delete the preview when there is no photo,
    // so one that is left always has a photo behind it.
    if (preview_) preview_->setPreview(style_.styled(*photo), style_.dragging(), style_.customised());
    const bool taking = sample_ && sample_->taking();
    empty_->setVisible(!photo);
    emptySpinner_->setVisible(taking);
    emptyIcon_->setVisible(!taking);
    emptyText_->setText(taking ? l10n::tr(QStringLiteral("Getting a picture from the camera…"))
                               : l10n::tr(QStringLiteral("No picture from the camera yet. You can still pick a style.")));
    if (sampleButton_) {
        sampleButton_->setLabel(l10n::tr(QStringLiteral("New sample photo")));
        // An empty action while a sample is being taken, so that a second press doesn't ask for
        // another.
        sampleButton_->setPress(taking ? std::function<void()>() : sample_->take);
        sampleSpinner_->setVisible(taking);
        // A preview created above lies on top of its older siblings and would cover the button.
        sampleButton_->raise();
    }
    AppController& app = style_.app();
    controls_->refresh(offeredLooks(app.kiosk().lookIds(), app.presets()), photo);
    _place();
}

void StyleEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void StyleEditor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The two tests are separate because the theme only touches colours and fonts here, while a
    // new language needs the texts that `refresh` sets.
    if (themeChange(event)) _restyleEmpty();
    if (event->type() == QEvent::LanguageChange) refresh();
}

void StyleEditor::_restyleEmpty() {
    const StudioColors& colors = StudioTheme::colors(this);
    area_->setStyleSheet(QStringLiteral("#kiosk-style-photo-area { background: %1; border-radius: 8px; }")
                             .arg(colors.panel.name()));
    emptyIcon_->setFont(iconFont(kEmptyIcon));
    emptyIcon_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textMuted.name()));
    applyTextStyle(emptyText_, KioskType::small(emptyText_), colors.textMuted);
}

void StyleEditor::_place() {
    const bool portrait = kioskPortrait(size());
    const int actionHeight = actions_->sizeHint().height();
    // The height over the action row. In landscape, 1800 by 900 with actions of 80 leaves 800; the
    // photo gets 1800 - 470 - 32 = 1298 and the controls start at 1330. In portrait, 1700 high
    // leaves 1600: photo 960, gap 20, controls 620.
    const int main = height() - actionHeight - kGap;
    controls_->setColumns(portrait ? kPortraitColumns : kLandscapeColumns);
    if (portrait) {
        // The controls keep their full height, so on a short screen the photo shrinks first, down
        // to nothing but never below 0.
        const int photo = std::max(0, main - kPortraitControls - kGap);
        area_->setGeometry(0, 0, width(), photo);
        controls_->setGeometry(0, photo + kGap, width(), kPortraitControls);
    } else {
        area_->setGeometry(0, 0, std::max(0, width() - kLandscapeControls - kLandscapeGap), main);
        controls_->setGeometry(width() - kLandscapeControls, 0, kLandscapeControls, main);
    }
    actions_->setGeometry(0, height() - actionHeight, width(), actionHeight);
    empty_->setGeometry(area_->rect().adjusted(24, 24, -24, -24));
    if (preview_) preview_->setGeometry(area_->rect());
    if (sampleButton_) {
        const QSize button = sampleButton_->sizeHint();
        // Set from the right edge of the photo area: a button 220 wide in an area of 1298 starts
        // at 1298 - 220 - 12 = 1066.
        sampleButton_->setGeometry(area_->width() - button.width() - kSampleInset, kSampleInset, button.width(),
                                   button.height());
    }
}

// --- StyleScreen -------------------------------------------------------------------------

StyleScreen::StyleScreen(KioskController& kiosk, ThumbnailCache& tiles, ThumbnailCache& big, QWidget* parent)
    : QWidget(parent), kiosk_(kiosk), header_(new KioskHeader(kiosk, this)) {
    // Made without a parent, as `StyleEditor` adopts its action buttons. The handlers here hold
    // `kiosk` by reference, not a copy.
    auto* start = new KioskPrimaryButton(l10n::tr(QStringLiteral("Start shooting")), [&kiosk] { kiosk.beginShooting(); },
                                         Icon::photoCamera, kActionHeight);
    start->setObjectName(QStringLiteral("kiosk-style-start"));
    StyleEditor::Sample sample{.take =
                                   [&kiosk] {
                                       // Nothing waits for the result here. The editor sees the
                                       // progress through `taking` at each refresh, and the new
                                       // photo once the style offers it.
                                       auto sampling = kiosk.refreshSample();
                                       (void)sampling;
                                   },
                               .taking = [&kiosk] { return kiosk.sampling(); }};
    editor_ = new StyleEditor(kiosk.style(), tiles, big, {start}, {.sample = std::move(sample)}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(header_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 0, 24, 24);
    body->addWidget(editor_, 1);
    column->addLayout(body, 1);
    // Refreshes directly and in place, without building anew as a `KioskScreen` does, so a slider
    // the guest is dragging survives the changes its own drag causes.
    connect(&kiosk, &KioskController::changed, this, &StyleScreen::refresh);
}

void StyleScreen::refresh() {
    header_->refresh();
    editor_->refresh();
}

// --- StylePanel --------------------------------------------------------------------------

StylePanel::StylePanel(BoothStyle& style, ThumbnailCache& tiles, ThumbnailCache& big, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new QLabel(this)) {
    setObjectName(QStringLiteral("kiosk-style-panel"));
    auto* cancel = new KioskSecondaryButton(l10n::tr(QStringLiteral("Cancel")), [&style] { style.closeStyle(); },
                                            std::nullopt, kActionHeight);
    cancel->setObjectName(QStringLiteral("kiosk-style-cancel"));
    auto* apply = new KioskPrimaryButton(l10n::tr(QStringLiteral("Apply to next photos")), [&style] { style.applyStyle(); },
                                         std::nullopt, kActionHeight);
    apply->setObjectName(QStringLiteral("kiosk-style-apply"));
    // Empty options: no sample button, and the engine's own renderer for live previews. Cancel
    // stands before apply because the row keeps the order of this list.
    editor_ = new StyleEditor(style, tiles, big, {cancel, apply}, {}, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(kGap);
    auto* title = new QHBoxLayout;
    title->setSpacing(12);
    icon_->setText(iconText(Icon::tune));
    title_->setTextFormat(Qt::PlainText);
    title->addWidget(icon_);
    title->addWidget(title_, 1);
    auto* close = new IconButton(Icon::close, kCloseIcon, this);
    close->setObjectName(QStringLiteral("kiosk-style-close"));
    close->setFixedSize(kCloseSide, kCloseSide);
    close->setFocusPolicy(Qt::TabFocus);
    close->setAccessibleName(l10n::tr(QStringLiteral("Close")));
    // Does the same as the cancel button: it closes without calling `applyStyle`.
    connect(close, &QAbstractButton::clicked, this, [&style] { style.closeStyle(); });
    title->addWidget(close);
    column->addLayout(title);
    column->addWidget(editor_, 1);
    _restyle();
}

// The panel connects to no change signal of its own, so its owner has to call this whenever the
// style changes.
void StylePanel::refresh() { editor_->refresh(); }

// Fills the whole rectangle, so that nothing lying under the panel shows through between the
// controls.
void StylePanel::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), StudioTheme::colors(this).background); }

void StylePanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (themeChange(event) || event->type() == QEvent::LanguageChange) _restyle();
}

// Runs at the end of the constructor and again on a theme or language change, so the title is
// translated in one place only.
void StylePanel::_restyle() {
    const StudioColors& colors = StudioTheme::colors(this);
    title_->setText(l10n::tr(QStringLiteral("Filters & edits for the next photos")));
    applyTextStyle(title_, KioskType::title(title_), colors.text);
    icon_->setFont(iconFont(kTitleIcon));
    icon_->setStyleSheet(QStringLiteral("color: %1;").arg(colors.text.name()));
}
