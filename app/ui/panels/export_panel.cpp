/*
 * Puts the export settings on a scrolling panel and starts exports of the library's batch targets.
 * The export service holds settings, progress and last error; a control hands it just the value it
 * edits, and its change signal leads to `refresh`, which sets the controls from the service. The
 * two text fields are the exception: they are filled once, at construction. The panel's own state
 * is the failure message of an export it started, kept until the next start. An export runs as a
 * detached coroutine that may outlast the panel.
 */
#include "app/ui/panels/export_panel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/file_choosers.h"
#include "app/ui/panels/adjust_slider.h"
#include "app/ui/panels/enter_clicks.h"
#include "app/ui/panels/flow_layout.h"
#include "app/ui/panels/panel_scroll.h"
#include "app/ui/panels/panel_section.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/segment_row.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

// The watermark positions, row by row from the top left, as the grid's cells are named
// (English, translated when shown).
constexpr std::array<const char*, 9> kWatermarkPositions = {
    "Top left",     "Top center",  "Top right",     "Middle left",  "Center",
    "Middle right", "Bottom left", "Bottom center", "Bottom right",
};

constexpr int kPadding = 16;
constexpr int kButtonIcon = 18;
constexpr int kPositionLabelWidth = 72;
// Less two gaps of 4 each way, the nine cells share 88 by 56 pixels, about 29 by 19 for each.
constexpr int kGridWidth = 96;
constexpr int kGridHeight = 64;
constexpr int kCellGap = 4;
constexpr qreal kCellRadius = 3;

// `maxSide` is the value stored in the service and looked up again by `refresh`; 0 goes with
// "Original".
struct SizeChoice {
    int maxSide;
    const char* label;  // only "Original" is translated
};

// The drop-down is filled in this order and its index is used directly on this table, so index 3
// means 2048 in both.
constexpr std::array<SizeChoice, 6> kSizes = {{
    {0, "Original"},
    {4096, "4096 px"},
    {3000, "3000 px"},
    {2048, "2048 px"},
    {1600, "1600 px"},
    {1080, "1080 px"},
}};

// Indexed by the segment pressed. `refresh` maps the mode back to 0 or 1 by hand and lists the
// labels in the same order, so the three must change together.
constexpr std::array<NamingMode, 2> kNamings = {NamingMode::original, NamingMode::sequence};

// Rounds instead of cutting off: 0.29 * 100 is slightly below 29 in floating point and would
// otherwise show as 28%.
QString percent(double value) { return QString::number(std::lround(value * 100)) + QLatin1Char('%'); }

// A cell of the watermark's position grid: the accent when it is the stored position.
class PositionCell : public QAbstractButton {
public:
    // A click calls `nextCheckState`, which is empty here, and still emits `clicked`. The panel's
    // slot sends the cell's index to the service, and `refresh` later checks the cell that matches
    // the stored position.
    explicit PositionCell(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        // The grid's layout shares its fixed size out among the cells.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // Only the stored position shows as chosen: a tap asks the service and waits for it.
        setAutoExclusive(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StudioColors& colors = StudioTheme::colors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isChecked() ? colors.accent : colors.panel);
        painter.drawRoundedRect(QRectF(rect()), kCellRadius, kCellRadius);
        if (hasFocus()) {
            painter.setPen(QPen(colors.text, 1.5, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // The ring is drawn one pixel inside the edge, because half of its 1.5 pixel pen falls
            // outside the path and would be clipped at the cell's border.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCellRadius, kCellRadius);
        }
    }

    // The cell shows the stored position only, never a state of its own.
    void nextCheckState() override {}
};

// In the dialog, Return in a text field presses no button; on a button reached by Tab it
// presses that one.
QPushButton* panelButton(const QString& text, const char* key, const char* variant, QWidget* parent) {
    // `variant` may be null, which leaves the button in the style's default look; `key` is needed,
    // as the button's object name.
    auto* button = new QPushButton(text, parent);
    button->setObjectName(key);
    if (variant) StudioTheme::setVariant(button, variant);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    clickOnEnter(button);
    return button;
}

ThemedLabel* caption(const QString& text, QWidget* parent) {
    // The text style and the colour are named as members of the theme rather than given as values,
    // so no fixed colour is set here.
    auto* label = new ThemedLabel(&TextTheme::bodySmall, parent);
    label->color(&StudioColors::text);
    label->setText(text);
    return label;
}

// A compact text field under its caption.
QWidget* labelledField(const QString& label, QLineEdit* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(label, box));
    // The fields are created without a parent; from here on the box owns the field and deletes it.
    field->setParent(box);
    // The caption is a separate label that is not tied to the field, so assistive tools need the
    // name on the field itself.
    field->setAccessibleName(label);
    column->addWidget(field);
    return box;
}

// Switch rows in a panel are compact: no room above or below their texts.
SwitchRow* compactSwitch(const char* key, const QString& title, QWidget* parent) {
    auto* row = new SwitchRow(QString::fromLatin1(key), title, parent);
    // Relies on the row having its layout as soon as it is constructed.
    row->layout()->setContentsMargins(0, 0, 0, 0);
    return row;
}

}  // namespace

// Builds the sections from top to bottom, then connects the signals, then fills the controls. Most
// controls start without a value, as `refresh` supplies it; the text fields take theirs here.
ExportPanel::ExportPanel(AppController& app, QWidget* parent) : QScrollArea(parent), app_(app) {
    const auto [body, column] = makePanelColumn(this, "export-panel");
    // The dialog's body: the same space on every side.
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    ExportService& exports = app_.exportService();

    PanelSection* quick = translatedSection("Quick export", nullptr, body);
    export_ = panelButton(QString(), "export-start", "filled", quick);
    export_->setIconSize({kButtonIcon, kButtonIcon});
    connect(export_, &QPushButton::clicked, this, &ExportPanel::_export);
    quick->add(export_);
    progressBox_ = new QWidget(quick);
    auto* progressSpace = new QVBoxLayout(progressBox_);
    progressSpace->setContentsMargins(0, 8, 0, 0);
    progress_ = new QProgressBar(progressBox_);
    progress_->setObjectName("export-progress");
    StudioTheme::setVariant(progress_, "line");
    progress_->setTextVisible(false);
    progressSpace->addWidget(progress_);
    quick->add(progressBox_);
    error_ = new ThemedLabel(&TextTheme::bodySmall, quick);
    error_->setObjectName("export-error");
    error_->color(&StudioColors::danger);
    error_->setWordWrap(true);
    // A message may contain characters such as "<", which automatic format detection could take
    // for markup.
    error_->setTextFormat(Qt::PlainText);
    error_->setContentsMargins(0, 8, 0, 0);
    quick->add(error_);
    column->addWidget(quick);

    PanelSection* destination = translatedSection("Destination", nullptr, body);
    folder_ = caption(QString(), destination);
    folder_->setObjectName("export-folder");
    folder_->setWordWrap(true);
    // A folder name is shown literally too, whatever characters it contains.
    folder_->setTextFormat(Qt::PlainText);
    destination->add(folder_);
    auto* buttons = new QWidget(destination);
    auto* flow = new FlowLayout(8, buttons);
    flow->setContentsMargins(0, 6, 0, 0);
    QPushButton* change = panelButton(l10n::tr("Change…"), "export-change-folder", nullptr, buttons);
    connect(change, &QPushButton::clicked, this, &ExportPanel::_changeFolder);
    flow->addWidget(change);
    useDefault_ = panelButton(l10n::tr("Use default"), "export-default-folder", "text", buttons);
    connect(useDefault_, &QPushButton::clicked, this, [this] { app_.exportService().useDefaultFolder(); });
    flow->addWidget(useDefault_);
    destination->add(buttons);
    column->addWidget(destination);

    PanelSection* format = translatedSection("Format", nullptr, body);
    auto* sizeRow = new QWidget(format);
    auto* sizeLine = new QHBoxLayout(sizeRow);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    const QString sizeLabel = l10n::tr("Size (long side)");
    sizeLine->addWidget(caption(sizeLabel, sizeRow), 1);
    sizes_ = new DropDown(sizeRow);
    sizes_->setObjectName("export-size");
    sizes_->setAccessibleName(sizeLabel);
    for (const SizeChoice& choice : kSizes) {
        const QString label = QString::fromLatin1(choice.label);
        sizes_->addItem(choice.maxSide == 0 ? l10n::tr(label) : label, choice.maxSide);
    }
    // `activated` comes from the user's choice and not from `setCurrentIndex`, so `refresh` can
    // select an entry without writing it back to the service.
    connect(sizes_, &QComboBox::activated, this, [this](int index) {
        app_.exportService().update({.maxSide = kSizes[std::size_t(index)].maxSide});
    });
    sizeLine->addWidget(sizes_);
    format->add(sizeRow);
    // The row has no segments yet; `refresh` sets their labels together with the chosen one.
    naming_ = new SegmentRow(
        QStringLiteral("export-naming"), SegmentRow::Mark::none,
        [this](int index) { app_.exportService().update({.naming = kNamings[std::size_t(index)]}); }, format);
    naming_->setContentsMargins(0, 8, 0, 0);
    format->add(naming_);
    // Filled once and left out of `refresh`: writing the stored prefix back during typing would
    // move the cursor and undo spaces or an emptied field.
    prefix_ = new QLineEdit(exports.prefix());
    prefix_->setObjectName("export-prefix");
    connect(prefix_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString trimmed = text.trimmed();
        // "  Trip " is stored as "Trip", and a blank field as "Session", while the field goes on
        // showing what was typed.
        app_.exportService().update({.prefix = trimmed.isEmpty() ? QStringLiteral("Session") : trimmed});
    });
    prefixBox_ = labelledField(l10n::tr("Prefix"), prefix_, format);
    prefixBox_->setContentsMargins(0, 8, 0, 0);
    format->add(prefixBox_);
    column->addWidget(format);

    PanelSection* watermark = translatedSection("Watermark", nullptr, body);
    watermark_ = compactSwitch("export-watermark", l10n::tr("Add watermark to exported photos"), watermark);
    connect(watermark_, &SwitchRow::switched, this,
            [this](bool on) { app_.exportService().updateWatermark({.enabled = on}); });
    watermark->add(watermark_);
    watermarkBox_ = new QWidget(watermark);
    auto* watermarkColumn = new QVBoxLayout(watermarkBox_);
    watermarkColumn->setContentsMargins(0, 8, 0, 0);
    watermarkColumn->setSpacing(0);
    watermarkText_ = new QLineEdit(exports.watermarkText());
    watermarkText_->setObjectName("export-watermark-text");
    // Unlike the prefix, the text is passed on as typed: it is not trimmed, and an empty text has
    // no substitute.
    connect(watermarkText_, &QLineEdit::textEdited, this,
            [this](const QString& text) { app_.exportService().updateWatermark({.text = text}); });
    watermarkColumn->addWidget(labelledField(l10n::tr("Text"), watermarkText_, watermarkBox_));
    watermarkColumn->addSpacing(12);
    auto* positionRow = new QHBoxLayout;
    positionRow->setContentsMargins(0, 0, 0, 0);
    positionRow->setSpacing(0);
    ThemedLabel* positionLabel = caption(l10n::tr("Position"), watermarkBox_);
    positionLabel->setFixedWidth(kPositionLabelWidth);
    // Wrapping lets a longer translation fit the fixed width instead of being cut off.
    positionLabel->setWordWrap(true);
    positionRow->addWidget(positionLabel, 0, Qt::AlignTop);
    auto* grid = new QWidget(watermarkBox_);
    grid->setObjectName("export-position");
    grid->setFixedSize(kGridWidth, kGridHeight);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(kCellGap);
    // `positions_` must not have more entries than `kWatermarkPositions`, which is read with the
    // same index.
    for (int index = 0; index < int(positions_.size()); ++index) {
        auto* cell = new PositionCell(grid);
        cell->setObjectName(QStringLiteral("export-position-%1").arg(index));
        const QString name = l10n::tr(QString::fromLatin1(kWatermarkPositions[std::size_t(index)]));
        cell->setAccessibleName(name);
        cell->setToolTip(name);
        // `index` is captured by value, since the slot runs long after the loop variable has gone.
        connect(cell, &QAbstractButton::clicked, this,
                [this, index] { app_.exportService().updateWatermark({.position = index}); });
        clickOnEnter(cell);
        // Three cells to a row: index 5 lands in row 1, column 2, which is "Middle right" in the
        // table of names.
        cells->addWidget(cell, index / 3, index % 3);
        positions_[std::size_t(index)] = cell;
    }
    positionRow->addWidget(grid, 0, Qt::AlignTop);
    positionRow->addStretch(1);
    watermarkColumn->addLayout(positionRow);
    watermarkColumn->addSpacing(8);
    // The size is a fraction shown as a percentage: the slider runs from 5% to 60%, with 22% as
    // its default.
    watermarkSize_ = new AdjustSlider({.label = l10n::tr("Size"),
                                       .min = 0.05,
                                       .max = 0.6,
                                       .defaultValue = 0.22,
                                       .onChanged =
                                           [this](double value) {
                                               app_.exportService().updateWatermark({.size = value});
                                           },
                                       .format = percent},
                                      watermarkBox_);
    watermarkSize_->setObjectName("export-watermark-size");
    watermarkColumn->addWidget(watermarkSize_);
    // The range stops at 10%, so the slider cannot make the watermark fully transparent; the
    // switch above is the way to leave it out.
    watermarkOpacity_ = new AdjustSlider({.label = l10n::tr("Opacity"),
                                          .min = 0.1,
                                          .max = 1.0,
                                          .defaultValue = 0.7,
                                          .onChanged =
                                              [this](double value) {
                                                  app_.exportService().updateWatermark({.opacity = value});
                                              },
                                          .format = percent},
                                         watermarkBox_);
    watermarkOpacity_->setObjectName("export-watermark-opacity");
    watermarkColumn->addWidget(watermarkOpacity_);
    watermark->add(watermarkBox_);
    column->addWidget(watermark);

    PanelSection* tethered = translatedSection("Tethered shooting", nullptr, body);
    autoExport_ = compactSwitch("export-auto", l10n::tr("Export every new shot automatically"), tethered);
    autoExport_->setSubtitle(l10n::tr("Pick a Google Drive folder as destination to upload as you shoot"));
    connect(autoExport_, &SwitchRow::switched, this,
            [this](bool on) { app_.exportService().update({.autoExportShots = on}); });
    tethered->add(autoExport_);
    column->addWidget(tethered);
    column->addStretch(1);
    // The scroll area takes ownership of `body`, and with it of the sections and controls inside.
    setWidget(body);

    connect(&exports, &ExportService::changed, this, &ExportPanel::refresh);
    // The number of targets and the folder shown both depend on the library, so its changes matter
    // as much as the service's.
    connect(&app_.library(), &Library::changed, this, &ExportPanel::refresh);
    // Must come after the whole build, because `refresh` uses controls from each section without
    // checking that they exist.
    refresh();
}

// Carries values one way, from the service and the library to the controls, and can be called at
// any time after construction. It works from the current state alone and needs no record of what
// changed.
void ExportPanel::refresh() {
    const ExportService& exports = app_.exportService();
    Library& library = app_.library();
    const int done = exports.done();
    const int total = exports.total();
    // Equal counts mean idle, be it 0 of 0 before a first export or 10 of 10 after one; 3 of 10 is
    // a run in progress.
    const bool running = done < total;
    const int targets = int(library.batchTargets().size());
    export_->setText(running ? l10n::tr("Exporting {done}/{total}…", {{"done", done}, {"total", total}})
                             : l10n::tr("Export {n} photo(s)", {{"n", targets}}));
    // Disabled during a run, so a second export cannot be started from this button.
    export_->setEnabled(targets > 0 && !running);
    // Has to follow `setEnabled`, since the icon's colour is chosen by the button's enabled state.
    _showButtonIcon();
    progressBox_->setVisible(running);
    // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so an empty export
    // gets a range of 0 to 1.
    progress_->setRange(0, std::max(total, 1));
    progress_->setValue(done);
    // A failure caught by this panel takes precedence over the service's last error. With neither,
    // the label is hidden and emptied.
    const std::optional<QString> error = failure_ ? failure_ : exports.lastError();
    error_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));

    folder_->setText(QString::fromStdString(exports.folderFor(library).string()));
    // Offered only while a folder of the user's own is set, as there is nothing to go back from
    // otherwise.
    useDefault_->setVisible(exports.outputFolder().has_value());

    // A stored size that is not in the table, such as 2500, selects index -1 and leaves the
    // drop-down without a choice instead of showing a wrong one.
    const auto size = std::find_if(kSizes.begin(), kSizes.end(),
                                   [&](const SizeChoice& choice) { return choice.maxSide == exports.maxSide(); });
    sizes_->setCurrentIndex(size == kSizes.end() ? -1 : int(size - kSizes.begin()));
    naming_->setSegments({{l10n::tr("Original name")}, {l10n::tr("Prefix + number")}},
                         exports.naming() == NamingMode::original ? 0 : 1);
    // The prefix is used for numbered names, so its field is hidden when original names are kept.
    prefixBox_->setVisible(exports.naming() == NamingMode::sequence);

    watermark_->setOn(exports.watermarkOn());
    watermarkBox_->setVisible(exports.watermarkOn());
    // Sets all the cells, so the one chosen before is unchecked too; a stored position outside the
    // grid leaves none checked.
    for (int index = 0; index < int(positions_.size()); ++index)
        positions_[std::size_t(index)]->setChecked(index == exports.watermarkPosition());
    watermarkSize_->setValue(exports.watermarkSize());
    watermarkOpacity_->setValue(exports.watermarkOpacity());
    autoExport_->setOn(exports.autoExportShots());
}

void ExportPanel::changeEvent(QEvent* event) {
    QScrollArea::changeEvent(event);
    // The button's icon takes the colour of a new theme.
    if (event->type() == QEvent::PaletteChange) _showButtonIcon();
}

// The glyph gets a fixed colour, so it must be drawn again when the button's enabled state or the
// theme changes.
void ExportPanel::_showButtonIcon() {
    const StudioColors& colors = StudioTheme::colors(this);
    export_->setIcon(glyphIcon(Icon::iosShare, kButtonIcon, export_->isEnabled() ? colors.onAccent : colors.textMuted));
}

// The coroutine lambda captures nothing and gets what it needs as parameters, because these are
// copied into the coroutine's frame, whereas captures would be gone with the temporary lambda once
// it first suspends. `app` is a reference and must outlive the export. Dropping the returned task
// does not stop the work.
void ExportPanel::_export() {
    // Otherwise the message of an earlier attempt would go on hiding the service's own error.
    failure_.reset();
    // The export outlives the panel: only a panel still there hears how it ended.
    [](AppController& app, std::vector<PhotoPtr> targets, QPointer<ExportPanel> panel) -> QCoro::Task<> {
        try {
            auto exporting = app.exportService().exportPhotos(std::move(targets), app.library());
            co_await exporting;
        } catch (const std::exception& error) {
            // Logged before the panel is checked, so a failure leaves a trace even if the panel
            // has been closed.
            qWarning("[export] %s", error.what());
            if (panel) {
                panel->failure_ = l10n::tr("Could not export: {error}", {{"error", QString::fromUtf8(error.what())}});
                // `failure_` belongs to the panel, and setting it sends no signal, so the label
                // has to be updated by hand.
                panel->refresh();
            }
        }
    }(app_, app_.library().batchTargets(), this);
    // Runs once the export first suspends or has already ended, and takes an old failure off the
    // panel without waiting for a signal.
    refresh();
}

void ExportPanel::_changeFolder() {
    const std::optional<std::filesystem::path> folder = pickFolder(this, l10n::tr("Export here"));
    // A cancelled choice keeps the folder as it was.
    if (!folder) return;
    // The label is not set here: it follows when the service reports the change and `refresh`
    // reads the folder again.
    app_.exportService().update({.outputFolder = QString::fromStdString(folder->string())});
}
