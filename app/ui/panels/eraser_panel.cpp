/*
 * Shows the state of an eraser controller and of the library as a panel, and sends the user's
 * actions back to them. Strokes, brush radius and the busy flag live in the controller; the panel
 * keeps its photo and the icon state last drawn. The widgets are built first, then both change
 * signals are connected to `refresh`, which reads the state anew. Erasing is a coroutine: it
 * raises the busy flag, awaits the work, lowers the flag, then clears the strokes or reports the
 * failure, without relying on the panel still being there.
 */
#include "app/ui/panels/eraser_panel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/live_text.h"
#include "app/ui/panels/outlined_icon_button.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/snack_bar.h"
#include "app/ui/spinner.h"
#include "app/ui/studio/eraser_controller.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/studio_theme.h"

namespace {

constexpr double kMinRadius = 0.005;
constexpr double kMaxRadius = 0.08;
constexpr int kBeforeButtons = 8;
constexpr int kButtonGap = 8;
constexpr int kBeforeRestore = 12;
constexpr int kButtonIcon = 18;
constexpr int kSpinnerSide = 16;
constexpr int kUndoIcon = 20;
constexpr int kUndoSide = 40;
// Between a push button's icon and its text, as Qt's styles draw them.
constexpr int kIconTextGap = 4;

// A button as wide as its row whose centred icon gives way to a spinner while it works.
class WorkingButton : public QPushButton {
public:
    explicit WorkingButton(QWidget* parent) : QPushButton(parent) {
        spinner_ = new Spinner(kSpinnerSide, 2, this);
        // Clicks that land on the spinner go to the button beneath it.
        spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
        spinner_->hide();
    }

    void setWorking(bool working, const QIcon& icon) {
        // A blank icon of the same size, rather than none, keeps the text from shifting when work
        // starts or ends.
        setIcon(working ? blankIcon(kButtonIcon) : icon);
        spinner_->setVisible(working);
        _placeSpinner();
    }
    Spinner* spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        _placeSpinner();
    }
    void changeEvent(QEvent* event) override {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) _placeSpinner();
    }

private:
    // Over the icon's place: the icon and the text are centred together.
    void _placeSpinner() {
        // In a button 200 wide with a text of 40, the content is 18 + 4 + 40 = 62, so the icon
        // starts at 69 and the 16 pixel spinner, centred on the 18 pixel icon, at 70.
        const int content = iconSize().width() + kIconTextGap + fontMetrics().horizontalAdvance(text());
        const int left = (width() - content) / 2 + (iconSize().width() - kSpinnerSide) / 2;
        spinner_->move(left, (height() - kSpinnerSide) / 2);
    }

    Spinner* spinner_;
};

Hint* hint(const char* english, QWidget* parent) {
    auto* made = new Hint(QString(), parent);
    followLanguage(made, english, [made](const QString& text) { made->setText(text); });
    return made;
}

// An exception pointer can be read only by throwing it again, so `failure` must not be null. What
// is not a `std::exception` carries no known text and becomes "?".
QString errorOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

}  // namespace

EraserPanel::EraserPanel(AppController& app, PhotoPtr photo, EraserController& eraser, QWidget* parent)
    : QScrollArea(parent), app_(app), eraser_(eraser) {
    const auto [body, column] = makePanelColumn(this, "eraser-panel");
    column->addWidget(
        hint("Paint over people, objects or blemishes on the photo, then press Erase. The original file is never "
             "changed.",
             body));
    brushSize_ = new AdjustSlider({.min = kMinRadius,
                                   .max = kMaxRadius,
                                   .defaultValue = EraserController::kDefaultRadius,
                                   .onChanged = [this](double radius) { eraser_.setRadius(radius); },
                                   .format = [](double radius) -> std::optional<QString> {
                                       // The slider's range of 0.005 to 0.08 reads as 5 to 80.
                                       return QString::number(std::lround(radius * 1000));
                                   }},
                                  body);
    brushSize_->setObjectName("eraser-brush-size");
    followLanguage(brushSize_, "Brush size", [this](const QString& text) { brushSize_->setLabel(text); });
    column->addWidget(brushSize_);
    column->addSpacing(kBeforeButtons);

    auto* buttons = new QWidget(body);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(kButtonGap);
    // The local pointer keeps the derived type for `spinner()`; `erase_` holds the same object as
    // a plain push button, and `_showIcons` casts it back.
    auto* erase = new WorkingButton(buttons);
    erase_ = erase;
    spinner_ = erase->spinner();
    erase_->setObjectName("eraser-erase");
    StudioTheme::setVariant(erase_, "filled");
    erase_->setCursor(Qt::PointingHandCursor);
    erase_->setIconSize({kButtonIcon, kButtonIcon});
    followLanguage(erase_, "Erase", [this](const QString& text) {
        erase_->setText(text);
        erase_->setAccessibleName(text);
    });
    clickOnEnter(erase_);
    connect(erase_, &QPushButton::clicked, this, [this] { _erase(); });
    buttonRow->addWidget(erase_, 1);
    undo_ = new OutlinedIconButton(Icon::undo, kUndoIcon, kUndoSide, buttons);
    undo_->setObjectName("eraser-undo");
    followLanguage(undo_, "Undo last stroke", [this](const QString& text) { undo_->setLabel(text); });
    connect(undo_, &QAbstractButton::clicked, this, [this] { eraser_.undoStroke(); });
    buttonRow->addWidget(undo_);
    column->addWidget(buttons);

    restoreRow_ = new QWidget(body);
    auto* restoreColumn = new QVBoxLayout(restoreRow_);
    restoreColumn->setContentsMargins(0, kBeforeRestore, 0, 0);
    restore_ = new QPushButton(restoreRow_);
    restore_->setObjectName("eraser-restore");
    restore_->setCursor(Qt::PointingHandCursor);
    restore_->setIconSize({kButtonIcon, kButtonIcon});
    followLanguage(restore_, "Restore original pixels", [this](const QString& text) {
        restore_->setText(text);
        restore_->setAccessibleName(text);
    });
    clickOnEnter(restore_);
    connect(restore_, &QPushButton::clicked, this, &EraserPanel::_restoreOriginal);
    restoreColumn->addWidget(restore_);
    column->addWidget(restoreRow_);
    column->addWidget(hint("The photo is shown uncropped while this tool is open.", body));
    column->addStretch(1);
    setWidget(body);

    connect(&eraser_, &EraserController::changed, this, &EraserPanel::refresh);
    // The restore row depends on the library's state as well as on the controller's, so both
    // signals are needed.
    connect(&app.library(), &Library::changed, this, &EraserPanel::refresh);
    // Must stay last: it calls `refresh`, which uses the slider, the buttons and the restore row
    // created above.
    setPhoto(std::move(photo));
}

// A null photo is allowed: it disables Erase and hides the restore row. Strokes are left alone
// here, and an erase already running keeps the photo it started with.
void EraserPanel::setPhoto(PhotoPtr photo) {
    photo_ = std::move(photo);
    refresh();
}

void EraserPanel::refresh() {
    const bool busy = eraser_.busy();
    // Undo needs strokes and an idle eraser; Erase needs a photo besides. With strokes but no
    // photo, undo is enabled and Erase is not.
    const bool ready = eraser_.hasStrokes() && !busy;
    brushSize_->setValue(eraser_.radius());
    erase_->setEnabled(ready && photo_);
    undo_->setEnabled(ready);
    restoreRow_->setVisible(photo_ && app_.hasErasing(*photo_));
    // Blocked during an erase, so that pixels are not restored while new ones are being made for
    // the photo.
    restore_->setEnabled(!busy);
    // A pointer move of a stroke notifies too: the icons are drawn again only when they change.
    const IconState icons{busy, erase_->isEnabled(), restore_->isEnabled()};
    // `shownIcons_` is empty at first and an empty optional equals no state, so the first refresh
    // does draw the icons.
    if (icons == shownIcons_) return;
    shownIcons_ = icons;
    _showIcons();
}

// Until the first refresh fills `shownIcons_` the buttons may not exist yet, so a palette change
// that comes earlier draws nothing.
void EraserPanel::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The icons take the colours of a new theme.
    if (event->type() == QEvent::PaletteChange && shownIcons_) _showIcons();
}

// Each glyph is drawn in a fixed colour picked by whether its button is enabled, so this has to
// run after the enabled states are set and again when the theme changes.
void EraserPanel::_showIcons() {
    const StudioColors& colors = StudioTheme::colors(this);
    static_cast<WorkingButton*>(erase_)->setWorking(
        eraser_.busy(), glyphIcon(Icon::inkEraser, kButtonIcon, erase_->isEnabled() ? colors.onAccent : colors.textMuted));
    restore_->setIcon(glyphIcon(Icon::restartAlt, kButtonIcon, restore_->isEnabled() ? colors.text : colors.textMuted));
}

// The panel may be deleted while the work is awaited. What is needed afterwards is therefore
// copied to locals first, and no member is touched after the `co_await`; `app` must outlive the
// coroutine.
QCoro::Task<> EraserPanel::_erase() {
    if (!photo_ || !eraser_.hasStrokes() || eraser_.busy()) co_return;
    const PhotoPtr photo = photo_;
    AppController& app = app_;
    const QPointer<EraserController> eraser(&eraser_);
    // The notice goes to the window, also when the panel has gone meanwhile.
    const QPointer<QWidget> window(this->window());
    // Set before the first suspension, so a second click during the work is turned away by the
    // check at the top.
    eraser->setBusy(true);
    std::exception_ptr failure;
    try {
        auto erasing = app.erase(photo, eraser->strokes());
        co_await erasing;
        // The adjustments are written back unchanged: the call is there for its "Erase" label,
        // which names the history step.
        app.library().setAdjustments(*photo, photo->adjustments(), QStringLiteral("Erase"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Without the controller there is no busy flag or stroke list to settle, so the coroutine ends
    // without a notice.
    if (!eraser) co_return;
    eraser->setBusy(false);
    // After a failure the strokes stay, to try again.
    if (!failure) {
        eraser->clear();
        co_return;
    }
    // Reached only after a failure, so `errorOf` gets a pointer that is not null.
    if (window) showSnackBar(window, l10n::tr("Could not erase: {error}", {{"error", errorOf(failure)}}));
}

// Works at once, without a coroutine, so the panel is still there to show the error. The row
// itself is updated when a change signal calls `refresh`.
void EraserPanel::_restoreOriginal() {
    if (!photo_) return;
    try {
        app_.undoErasing(*photo_);
    } catch (const std::exception& error) {
        showSnackBar(this, l10n::tr("Could not restore the original: {error}", {{"error", QString::fromUtf8(error.what())}}));
    }
}
