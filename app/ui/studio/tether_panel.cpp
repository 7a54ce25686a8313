/*
 * Builds the tethering panel as a scrolling column: camera status, Wi-Fi section, then sections
 * for import, preview, effects, storage, naming and the camera log. Control changes are written to
 * TetherSettings at once, and a folder choice goes to the app controller. The camera, settings,
 * presets and library signal their changes to refresh, which rewrites the widgets from those
 * services. Refresh sets the controls in ways that do not count as user input, so showing a value
 * does not store it again.
 */
#include "app/ui/studio/tether_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/l10n/tr.h"
#include "app/ui/file_choosers.h"
#include "app/mobile/wifi_tether_section.h"
#include "app/services/app_controller.h"
#include "app/ui/studio/drop_down.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/studio/switch_row.h"
#include "app/ui/studio/tool_section.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr int kSideSpace = 16;
constexpr int kRowSpace = 8;

template <typename Choices, typename Label>
QStringList labelsOf(const Choices& choices, Label label) {
    QStringList labels;
    for (const auto& choice : choices) labels << label(choice);
    return labels;
}

// A value missing from `choices` yields the list's size, one past the last valid index.
template <typename Choices, typename Value>
int indexOf(const Choices& choices, Value value) {
    return static_cast<int>(std::find(choices.begin(), choices.end(), value) - choices.begin());
}

// Quiet, so that code listening to the box's index signals does not take a refresh for the
// operator's choice.
void showIndex(QComboBox* box, int index) {
    if (box->currentIndex() == index) return;
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index);
}

QString effectHint(TetherNextEffect effect, const std::optional<Preset>& look) {
    switch (effect) {
        case TetherNextEffect::none: return l10n::tr("New shots arrive unedited.");
        case TetherNextEffect::syncPrevious: return l10n::tr("Each new shot gets the edits of the previous shot.");
        case TetherNextEffect::look:
            if (look) return l10n::tr("New shots get “{name}”.", {{"name", look->name()}});
            return l10n::tr("Choose a look in Presets and turn on \"Apply to new shots\".");
    }
    return {};
}

}  // namespace

// The working folder's full path, cut short with an ellipsis to the button's width.
class FolderButton : public QPushButton {
public:
    // The Ignored width policy lets the layout size the button without regard to its text, so a
    // long path cannot widen the panel.
    explicit FolderButton(QWidget* parent) : QPushButton(parent) {
        setStyleSheet(QStringLiteral("text-align: left;"));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    // The full path is kept apart from the button's text, which may be cut, and appears whole in
    // the tooltip.
    void setPath(const QString& path) {
        path_ = path;
        setToolTip(path);
        _elide();
    }
    const QString& path() const { return path_; }

protected:
    // Cuts again from the full path, so a wider button regains text. A width of 300 leaves 300 -
    // 32 - 18 - 8 = 242 pixels; at 58 or less the room is 0.
    void resizeEvent(QResizeEvent* event) override {
        QPushButton::resizeEvent(event);
        _elide();
    }

private:
    // The room left beside the icon inside the button's padding.
    void _elide() { setText(fontMetrics().elidedText(path_, Qt::ElideRight, std::max(0, width() - 2 * 16 - 18 - 8))); }

    QString path_;
};

// The status picks the texts. `cameraName` is used when ready, with a translated "Camera" in its
// place if absent; `error` is used when failed, and its absence leaves the text empty.
CameraStatusCard cameraStatusCard(CameraStatus status, const std::optional<QString>& cameraName,
                                  const std::optional<QString>& error) {
    switch (status) {
        case CameraStatus::unsupported:
            return {l10n::tr("Tethering not available"),
                    l10n::tr("USB tethering is not supported on this platform yet. Fujifilm cameras can connect "
                             "over Wi-Fi below.")};
        case CameraStatus::waiting:
            return {l10n::tr("Detecting camera…"),
                    l10n::tr("Connect the camera by USB. Fujifilm: USB TETHER SHOOTING AUTO. Sony: USB Connection › "
                             "PC Remote (Ctrl w/ Smartphone off). Nikon, Canon: just plug in, Wi-Fi off.")};
        case CameraStatus::connecting:
            return {l10n::tr("Connecting…"), l10n::tr("Please wait, do not unplug the camera.")};
        case CameraStatus::ready:
            return {l10n::tr("{camera} connected", {{"camera", cameraName.value_or(l10n::tr("Camera"))}}),
                    l10n::tr("Take a photo — it appears in the filmstrip.")};
        case CameraStatus::failed:
            // The camera's own words, as it gave them.
            return {l10n::tr("Connection failed"), error.value_or(QString())};
    }
    return {};
}

// Creates the widgets, connects the services, then fills in the values with a first refresh, which
// needs the widgets to exist. The handlers hold references to the app's settings, so the
// AppController has to outlive the panel.
TetherPanel::TetherPanel(AppController& app, QWidget* parent)
    : QScrollArea(parent), app_(app) {
    setObjectName("tether-panel");
    setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width and there is no sideways scroll bar, which is why the
    // drop-downs, name field and folder button ignore their own preferred widths.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSideSpace, 4, kSideSpace, kSideSpace);
    column->setSpacing(0);
    column->addWidget(_statusCard());
    column->addSpacing(8);
    column->addWidget(new WifiTetherSection(app, body));
    column->addSpacing(8);

    TetherSettings& settings = app.tetherSettings();

    auto* import = new ToolSection(l10n::tr("Import settings"), true, body);
    import->setObjectName("tether-import");
    // The index counts in kTetherFormats, the list the labels were made from, so both must keep
    // one order. The drop-downs for preview, next effect and naming work the same way.
    format_ = _dropDown(labelsOf(kTetherFormats, [](TetherFormat f) { return label(f); }),
                        [&settings](int i) { settings.update({.format = kTetherFormats[i]}); });
    import->add(_row(l10n::tr("File format"), format_));
    import->add(new Hint(l10n::tr("RAW files are kept next to the JPEG; editing uses the JPEG."), import));
    column->addWidget(import);

    auto* preview = new ToolSection(l10n::tr("Preview settings"), true, body);
    preview->setObjectName("tether-preview");
    preview_ = _dropDown(labelsOf(kTetherPreviews, [](TetherPreview p) { return label(p); }),
                         [&settings](int i) { settings.update({.preview = kTetherPreviews[i]}); });
    preview->add(_row(l10n::tr("Preview"), preview_));
    column->addWidget(preview);

    auto* effects = new ToolSection(l10n::tr("Capture effect settings"), true, body);
    effects->setObjectName("tether-effects");
    nextEffect_ = _dropDown(labelsOf(kTetherNextEffects, [](TetherNextEffect e) { return label(e); }),
                            [&settings](int i) { settings.update({.nextEffect = kTetherNextEffects[i]}); });
    effects->add(_row(l10n::tr("Next effect"), nextEffect_));
    effectHint_ = new Hint(QString(), effects);
    effectHint_->setObjectName("tether-effect-hint");
    effects->add(effectHint_);
    QStringList frames{l10n::tr("Off")};
    frames << labelsOf(kFrameStyles, [](FrameStyle s) { return label(s); });
    // Entry 0 is "Off", so the styles are shifted by one: entry 1 stores kFrameStyles[0], and
    // refresh adds the 1 back when it shows the stored style.
    autoFrame_ = _dropDown(frames, [&settings](int i) {
        settings.setAutoFrame(i == 0 ? std::nullopt : std::optional<FrameStyle>(kFrameStyles[i - 1]));
    });
    effects->add(_row(l10n::tr("Auto frame"), autoFrame_));
    effects->add(new Hint(l10n::tr("Crops each new shot around the face (ID photos, yearbooks). The crop stays editable."),
                          effects));
    auto* mirror = new SwitchRow(QStringLiteral("tether-mirror"), l10n::tr("Mirror new shots"), effects);
    mirror->setSubtitle(
        l10n::tr("Flips each shot left to right, the way customers see themselves in the booth mirror."));
    connect(mirror, &SwitchRow::switched, this, [&settings](bool on) { settings.setMirror(on); });
    mirror_ = mirror;
    effects->add(mirror);
    column->addWidget(effects);

    auto* storage = new ToolSection(l10n::tr("Capture storage location"), true, body);
    storage->setObjectName("tether-storage");
    folder_ = new FolderButton(storage);
    folder_->setObjectName("tether-folder");
    connect(folder_, &QPushButton::clicked, this, &TetherPanel::_chooseFolder);
    storage->add(_row(l10n::tr("Save to"), folder_));
    column->addWidget(storage);

    auto* naming = new ToolSection(l10n::tr("Photo naming"), true, body);
    naming->setObjectName("tether-naming");
    naming_ = _dropDown(labelsOf(kTetherNamings, [](TetherNaming n) { return label(n); }),
                        [&settings](int i) { settings.update({.naming = kTetherNamings[i]}); });
    naming->add(_row(l10n::tr("Format"), naming_));
    customName_ = new QLineEdit(naming);
    customName_->setObjectName("tether-custom-name");
    customName_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // textEdited reports typing but not setText, so the text refresh puts in is not written back
    // to the settings.
    connect(customName_, &QLineEdit::textEdited, this,
            [&settings](const QString& text) { settings.update({.customName = text}); });
    // Kept as a member so that refresh can hide label and field together.
    customRow_ = _row(l10n::tr("Custom name"), customName_);
    naming->add(customRow_);
    column->addWidget(naming);

    auto* log = new ToolSection(l10n::tr("Camera log"), false, body);
    log->setObjectName("tether-log");
    log_ = new QPlainTextEdit(log);
    log_->setObjectName("tether-log-lines");
    log_->setReadOnly(true);
    // Must follow setReadOnly, which replaces the interaction flags; this adds selection by
    // keyboard to selection by mouse.
    log_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFixedHeight(kLogHeight);
    log_->setFont(logFont());
    log->add(log_);
    column->addWidget(log);
    column->addStretch(1);
    setWidget(body);

    // Each source feeds something refresh shows: the camera the card and log, the settings the
    // controls, the presets the effect hint, the library the folder.
    connect(&app.camera(), &CameraService::changed, this, &TetherPanel::refresh);
    connect(&settings, &TetherSettings::changed, this, &TetherPanel::refresh);
    connect(&app.presets(), &PresetStore::changed, this, &TetherPanel::refresh);
    connect(&app.library(), &Library::changed, this, &TetherPanel::refresh);
    refresh();
}

// Also sets cameraIcon_, cardTitle_ and cardText_, which refresh writes to, so it has to run
// before the first refresh. The card is returned without a parent and gets one from the column it
// is added to.
QWidget* TetherPanel::_statusCard() {
    auto* card = new QFrame;
    card->setObjectName("tether-status-card");
    card->setFrameShape(QFrame::NoFrame);
    card->setAttribute(Qt::WA_StyledBackground);
    StudioTheme::setVariant(card, "card");
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    cameraIcon_ = new GlyphLabel(Icon::photoCamera, 40, &StudioColors::textMuted, false, card);
    column->addWidget(cameraIcon_, 0, Qt::AlignHCenter);
    cardTitle_ = new ThemedLabel(&TextTheme::titleSmall, card);
    cardTitle_->setObjectName("tether-status-title");
    cardTitle_->setAlignment(Qt::AlignHCenter);
    cardTitle_->setWordWrap(true);
    column->addWidget(cardTitle_);
    cardText_ = new ThemedLabel(&TextTheme::bodySmall, card);
    cardText_->setObjectName("tether-status-text");
    cardText_->setAlignment(Qt::AlignHCenter);
    cardText_->setWordWrap(true);
    column->addWidget(cardText_);
    return card;
}

// The layout makes `control` a child of the row, so hiding or deleting the row takes the control
// along. The fixed label width lines up the controls of different rows; the control takes the
// rest.
QWidget* TetherPanel::_row(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, kRowSpace);
    layout->setSpacing(0);
    auto* text = new ThemedLabel(&TextTheme::bodySmall, row);
    text->setText(label);
    text->setWordWrap(true);
    text->setFixedWidth(kLabelWidth);
    layout->addWidget(text);
    layout->addSpacing(kLabelGap);
    layout->addWidget(control, 1);
    return row;
}

// `chosen` gets the index of the entry. activated is emitted for a choice by the user, including
// the entry already shown, and not for setCurrentIndex.
QComboBox* TetherPanel::_dropDown(const QStringList& labels, std::function<void(int)> chosen) {
    auto* box = new DropDown;
    box->addItems(labels);
    // The panel's width decides, not the longest label.
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(box, &QComboBox::activated, this, std::move(chosen));
    return box;
}

void TetherPanel::refresh() {
    const CameraService& camera = app_.camera();
    const CameraStatusCard card = cameraStatusCard(camera.status(), camera.cameraName(), camera.error());
    cameraIcon_->setColor(camera.status() == CameraStatus::ready ? &StudioColors::success : &StudioColors::textMuted);
    cardTitle_->setText(card.title);
    cardText_->setText(card.text);

    const TetherSettings& settings = app_.tetherSettings();
    showIndex(format_, indexOf(kTetherFormats, settings.format()));
    showIndex(preview_, indexOf(kTetherPreviews, settings.preview()));
    showIndex(nextEffect_, indexOf(kTetherNextEffects, settings.nextEffect()));
    const PresetStore& presets = app_.presets();
    // While automatic presets are off the look is withheld, so the look effect shows the
    // instruction instead of a look's name.
    effectHint_->setText(effectHint(settings.nextEffect(), presets.autoEnabled() ? presets.autoLook() : std::nullopt));
    showIndex(autoFrame_, settings.autoFrame() ? 1 + indexOf(kFrameStyles, *settings.autoFrame()) : 0);
    mirror_->setOn(settings.mirror());

    const std::optional<std::filesystem::path>& folder = app_.library().folder();
    // Made anew so that the icon takes the theme's current text colour.
    folder_->setIcon(glyphIcon(Icon::folder, 18, StudioTheme::colors(this).text));
    folder_->setPath(folder ? QString::fromStdString(folder->string()) : QStringLiteral("-"));

    showIndex(naming_, indexOf(kTetherNamings, settings.naming()));
    customRow_->setVisible(settings.naming() != TetherNaming::original);
    // The operator's own typing is already stored; only a change from elsewhere is shown.
    if (customName_->text() != settings.customName()) customName_->setText(settings.customName());

    const QString lines = camera.log().join('\n');
    // setPlainText discards selection and scroll position, so an unchanged log is left alone; a
    // changed one is scrolled to its last line.
    if (log_->toPlainText() != lines) {
        log_->setPlainText(lines);
        log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
    }
}

void TetherPanel::_chooseFolder() {
    std::optional<std::filesystem::path> chosen = pickFolder(this, l10n::tr("Save shots here"));
    if (!chosen) return;
    // The lambda captures nothing because the temporary closure is gone when the statement ends,
    // while the opening may still be suspended. Parameters live in the coroutine's frame: the
    // folder is moved in, while `app` is a reference and has to outlive the opening. `this` is not
    // used, so the coroutine does not depend on the panel still existing.
    [](AppController& app, std::filesystem::path folder) -> QCoro::Task<> {
        try {
            auto opening = app.openFolder(folder);
            co_await opening;
        } catch (const std::exception& error) {
            // Nothing awaits this task, so a failure is logged here or would go unnoticed.
            qWarning("[studio] open folder: %s", error.what());
        }
    }(app_, std::move(*chosen));
}
