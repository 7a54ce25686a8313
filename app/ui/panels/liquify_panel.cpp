/*
 * Builds the liquify tool's controls and binds them to the controller in both directions. A tile,
 * slider or switch only calls the controller's `set`; the `changed` signal then runs `_show`,
 * which writes texts, values and the checked tile back from the controller, so it also follows
 * changes made elsewhere. Cancel just calls `onClose_`, while Done first has the app controller
 * store the working field if it changed. Language changes go through `_show` as well, and palette
 * changes through `_showIcons`.
 */
#include "app/ui/panels/liquify_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/liquify_controller.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/snack_bar.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/theme/icon_font.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kTileGap = 8;
constexpr int kTilesPerRow = 3;
constexpr int kBeforeTitle = 16;
constexpr int kUnderTitle = 8;
constexpr int kSideSpace = 16;
constexpr int kResetIcon = 18;
// The Rate slider while the tool has no rate.
constexpr qreal kInertOpacity = 0.4;

struct ToolRow {
    LiquifyTool tool;
    const char* key;
    const char* label;  // English, translated when shown
    Icon icon;
};
// The order is the order of the tiles, and `_show` pairs `tiles_[i]` with `kTools[i]`, so both
// have to stay in step. `key` becomes part of the tile's object name, as in "liquify-tool-warp".
constexpr ToolRow kTools[] = {
    {LiquifyTool::warp, "warp", "Warp", Icon::swipe},
    {LiquifyTool::smooth, "smooth", "Smooth", Icon::waves},
    {LiquifyTool::twirl, "twirl", "Twirl", Icon::cyclone},
    {LiquifyTool::pinch, "pinch", "Pinch", Icon::pinch},
    {LiquifyTool::bloat, "bloat", "Bloat", Icon::openInFull},
    {LiquifyTool::pushLeft, "pushLeft", "Push left", Icon::keyboardDoubleArrowLeft},
    {LiquifyTool::pushRight, "pushRight", "Push right", Icon::keyboardDoubleArrowRight},
    {LiquifyTool::restore, "restore", "Restore", Icon::settingsBackupRestore},
    {LiquifyTool::freeze, "freeze", "Freeze", Icon::acUnit},
    {LiquifyTool::thaw, "thaw", "Thaw", Icon::waterDrop},
};

// The tools for which the Rate slider is enabled; for the others it is dimmed and takes no input.
bool hasRate(LiquifyTool tool) {
    return tool == LiquifyTool::twirl || tool == LiquifyTool::pinch || tool == LiquifyTool::bloat;
}

// Returns a reference into the static table. A tool without a row gets the first one, Warp.
const ToolRow& rowOf(LiquifyTool tool) {
    for (const ToolRow& row : kTools)
        if (row.tool == tool) return row;
    return kTools[0];
}

// One brush tool: its icon above its label, in a tile 1.15 times as wide as high; the
// current tool's tile is tinted with an accent border and icon. The panel checks it: a press
// only reports.
class ToolTile : public QAbstractButton {
public:
    // Keeps a reference to `row`, so the row must outlive the tile; the static table does.
    ToolTile(const ToolRow& row, QWidget* parent) : QAbstractButton(parent), row_(row) {
        setObjectName(QStringLiteral("liquify-tool-") + QString::fromLatin1(row.key));
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The policy flag and the `heightForWidth` override go together: a layout asks for the
        // height only when the flag is set.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        clickOnEnter(this);
    }

    // Runs again at each `_show`, so a language change reaches the text. The size hint depends on
    // the words, hence the request for a new layout.
    void relabel() {
        setText(l10n::tr(QString::fromUtf8(row_.label)));
        setAccessibleName(text());
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // A tile 115 wide is 100 high.
    int heightForWidth(int width) const override { return qRound(width / kAspect); }
    // As wide as the label's longest word needs: a longer label wraps between words.
    QSize sizeHint() const override {
        const QFontMetrics metrics(_font());
        int widest = 0;
        // "Push right" needs only the wider of "Push" and "right", plus 6 of padding on each side.
        for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        const int width = widest + 2 * kPadding;
        return {width, heightForWidth(width)};
    }
    // The same as the hint, so a layout that respects it cannot squeeze a tile below its longest
    // word.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // A checkable button would toggle itself on a click. Left empty, the check mark changes only
    // by `setChecked` in `_show`, and a click on the current tool cannot uncheck it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        const StudioColors& colors = StudioTheme::colors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = colors.accent;
        tint.setAlphaF(0.16f);
        painter.setPen(QPen(isChecked() ? colors.accent : colors.line, 1));
        painter.setBrush(isChecked() ? tint : QColor(Qt::transparent));
        // The half pixel inset puts the 1 wide border on pixel centres, inside the tile.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        if (hasFocus()) {
            painter.setPen(QPen(colors.text, 1.5, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), kRadius, kRadius);
        }

        const QFont font = _font();
        const QRect textBox = rect().adjusted(kPadding, 0, -kPadding, 0);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        // Measured with the same flags and width as it is drawn, so a wrapped label counts with
        // all its lines when icon and label are centred together.
        const QRect label = QFontMetrics(font).boundingRect(textBox, flags, text());
        // In a tile 80 high with a label of 16, the block is 22 + 6 + 16 = 44 high: the icon
        // starts at 18 and the label at 46.
        const int top = (height() - (kIcon + kIconGap + label.height())) / 2;
        painter.setFont(iconFont(kIcon));
        painter.setPen(isChecked() ? colors.accent : colors.textMuted);
        painter.drawText(QRect(0, top, width(), kIcon), Qt::AlignCenter, iconText(row_.icon));
        painter.setFont(font);
        painter.setPen(colors.text);
        painter.drawText(textBox.adjusted(0, top + kIcon + kIconGap, 0, 0), flags, text());
    }

private:
    static constexpr double kAspect = 1.15;
    static constexpr int kIcon = 22;
    static constexpr int kIconGap = 6;
    static constexpr int kPadding = 6;
    static constexpr qreal kRadius = 4;

    QFont _font() const { return StudioTheme::text(this).labelMedium.font; }

    const ToolRow& row_;
};

}  // namespace

// `onClose` must hold a function: Cancel and Done call it without a check. `controller` is kept by
// reference and has to outlive the panel.
LiquifyPanel::LiquifyPanel(AppController& app, LiquifyController& controller, std::function<void()> onClose,
                           QWidget* parent)
    : QWidget(parent), app_(app), controller_(controller), onClose_(std::move(onClose)) {
    setObjectName("liquify-panel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    const auto [body, column] = makePanelColumn(scroll, "liquify-scroll");
    auto* tiles = new QWidget(body);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kTileGap);
    for (const ToolRow& row : kTools) {
        auto* tile = new ToolTile(row, tiles);
        // The tool is captured by value, and the other fields of the change stay empty, so the
        // brush settings carry over from tool to tool.
        connect(tile, &QAbstractButton::clicked, this, [this, tool = row.tool] { controller_.set({.tool = tool}); });
        const int index = int(tiles_.size());
        // Fills row by row: index 4 goes to row 1, column 1, and the tenth tile, index 9, stands
        // alone in row 3.
        grid->addWidget(tile, index / kTilesPerRow, index % kTilesPerRow);
        tiles_.push_back(tile);
    }
    // Equal stretch gives the columns the same share of the spare width, also in the last row with
    // its single tile.
    for (int index = 0; index < kTilesPerRow; ++index) grid->setColumnStretch(index, 1);
    column->addWidget(tiles);
    column->addSpacing(kBeforeTitle);

    toolTitle_ = new ThemedLabel(&TextTheme::titleSmall, body);
    toolTitle_->setObjectName("liquify-tool-title");
    column->addWidget(toolTitle_);
    column->addSpacing(kUnderTitle);
    // The defaults here repeat the controller's initial settings, so change both together. The
    // value shown comes from the controller in `_show`.
    size_ = _slider("liquify-size", 0.3, [this](double value) { controller_.set({.size = value}); }, body);
    density_ = _slider("liquify-density", 0.4, [this](double value) { controller_.set({.density = value}); }, body);
    pressure_ =
        _slider("liquify-pressure", 0.2, [this](double value) { controller_.set({.pressure = value}); }, body);
    rate_ = _slider("liquify-rate", 0.1, [this](double value) { controller_.set({.rate = value}); }, body);
    // The slider owns the effect. `_show` casts it back to this type without a check, so it has to
    // be installed before the first `_show` and not be replaced by another kind.
    rate_->setGraphicsEffect(new QGraphicsOpacityEffect(rate_));
    for (AdjustSlider* slider : {size_, density_, pressure_, rate_}) column->addWidget(slider);

    showMask_ = new SwitchRow(QStringLiteral("liquify-show-mask"), l10n::tr("Show frozen area"), body);
    showMask_->findChild<QCheckBox*>()->setAccessibleName(l10n::tr("Show frozen area"));
    connect(showMask_, &SwitchRow::switched, this, [this](bool on) { controller_.set({.showMask = on}); });
    column->addWidget(showMask_);

    resetAll_ = new QPushButton(body);
    resetAll_->setObjectName("liquify-reset-all");
    StudioTheme::setVariant(resetAll_, "text");
    resetAll_->setIconSize({kResetIcon, kResetIcon});
    // Clears the working field only. It still counts as a change, so Done then stores the cleared
    // field.
    connect(resetAll_, &QPushButton::clicked, this, [this] { controller_.resetAll(); });
    clickOnEnter(resetAll_);
    column->addWidget(resetAll_, 0, Qt::AlignLeft);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    // Added to the outer layout and not to the scrolled column, so Cancel and Done stay in view
    // while the tools scroll.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(kSideSpace, 8, kSideSpace, kSideSpace);
    footer->setSpacing(8);
    cancel_ = new QPushButton(this);
    cancel_->setObjectName("liquify-cancel");
    // Closes without saving; the brush worked on the controller's copy, so the stored field is as
    // before.
    connect(cancel_, &QPushButton::clicked, this, [this] { onClose_(); });
    done_ = new QPushButton(this);
    done_->setObjectName("liquify-done");
    StudioTheme::setVariant(done_, "filled");
    connect(done_, &QPushButton::clicked, this, &LiquifyPanel::_done);
    for (QPushButton* button : {cancel_, done_}) clickOnEnter(button);
    footer->addWidget(cancel_, 1);
    // Done gets twice the stretch of Cancel.
    footer->addWidget(done_, 2);
    layout->addLayout(footer);

    // Connected and first shown at the end, since `_show` and `_showIcons` use every control built
    // above.
    connect(&controller, &LiquifyController::changed, this, &LiquifyPanel::_show);
    _showIcons();
    _show();
}

// Makes a slider over 0..1, the range of all four brush settings; the scaling to brush units is
// the controller's work. The label is left to `_show`, which sets it in the current language.
AdjustSlider* LiquifyPanel::_slider(const char* key, double defaultValue, std::function<void(double)> onChanged,
                                    QWidget* parent) {
    auto* slider = new AdjustSlider({.min = 0, .max = 1, .defaultValue = defaultValue, .onChanged = std::move(onChanged)},
                                    parent);
    slider->setObjectName(QString::fromLatin1(key));
    return slider;
}

// Refreshes the whole panel at every signal, dabs included, rather than tracking what changed. It
// only reads the controller.
void LiquifyPanel::_show() {
    for (std::size_t index = 0; index < tiles_.size(); ++index) {
        auto* tile = static_cast<ToolTile*>(tiles_[index]);
        tile->relabel();
        // Checks the current tool's tile and unchecks the others; the tiles are in no button
        // group.
        tile->setChecked(kTools[index].tool == controller_.tool());
    }
    toolTitle_->setText(l10n::tr(QString::fromUtf8(rowOf(controller_.tool()).label)));
    size_->setLabel(l10n::tr("Size"));
    size_->setValue(controller_.size());
    density_->setLabel(l10n::tr("Density"));
    density_->setValue(controller_.density());
    pressure_->setLabel(l10n::tr("Pressure"));
    pressure_->setValue(controller_.pressure());
    rate_->setLabel(l10n::tr("Rate"));
    rate_->setValue(controller_.rate());
    // The rate keeps its value while the slider is disabled, so going from Twirl to Warp and back
    // restores nothing: it was never lost.
    const bool rated = hasRate(controller_.tool());
    rate_->setEnabled(rated);
    static_cast<QGraphicsOpacityEffect*>(rate_->graphicsEffect())->setOpacity(rated ? 1 : kInertOpacity);
    showMask_->setOn(controller_.showMask());
    showMask_->setSubtitle(l10n::tr("Paint with Freeze to protect parts of the photo"));
    resetAll_->setText(l10n::tr("Reset all"));
    cancel_->setText(l10n::tr("Cancel"));
    done_->setText(l10n::tr("Done"));
}

void LiquifyPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) _show();
    // The icon is rendered in the accent colour of the moment, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange) _showIcons();
}

void LiquifyPanel::_showIcons() {
    resetAll_->setIcon(glyphIcon(Icon::restartAlt, kResetIcon, StudioTheme::colors(this).accent));
}

void LiquifyPanel::_done() {
    // Without a dab or a reset there is nothing to store, and Done closes just as Cancel does.
    if (controller_.hasChanges()) {
        try {
            app_.saveLiquify(*controller_.photo(), controller_.field());
        } catch (const std::exception& error) {
            // A failed save is reported and the panel stays open. The working field is untouched,
            // so Done can be pressed again.
            showSnackBar(this, l10n::tr("Could not save the liquify edit: {error}",
                                        {{"error", QString::fromUtf8(error.what())}}));
            return;
        }
    }
    onClose_();
}
