/*
 * Runs the row of actions for one photo: saving its edits as a preset, copying them to the sync
 * targets, and matching other photos' colors to it from a menu. refresh, called at the end of the
 * constructor and on each library change, derives labels, icons and enabled states from the
 * photo's adjustments and the number of sync targets. Copying finishes within the click, while
 * saving and matching are coroutines that can outlast the panel, so they hold a guarded pointer to
 * it and check that before showing a toast.
 */
#include "app/ui/panels/panel_actions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <qcoro/qcorotask.h>

#include "app/l10n/tr.h"
#include "app/services/app_controller.h"
#include "app/ui/panels/ask_name.h"
#include "app/ui/panels/panel_toast.h"
#include "app/ui/panels/studio_panel.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/studio_theme.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kButtonIconSize = 18;
constexpr qreal kMenuIconSize = 20;

// The menu entry with its icon, title and explaining line; Enter or a click chooses it.
class MenuEntry : public QWidget {
public:
    // A widget placed in a QWidgetAction receives the mouse and keys itself, so the entry keeps
    // its action and triggers it from its own handlers.
    MenuEntry(QAction* action, Icon icon, const QString& title, const QString& line, QWidget* parent)
        : QWidget(parent), action_(action) {
        setObjectName("menu-entry");
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        auto* glyph = new QLabel(this);
        glyph->setPixmap(glyphIcon(icon, kMenuIconSize, StudioTheme::colors(parent).text).pixmap(int(kMenuIconSize)));
        row->addWidget(glyph, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* heading = new ThemedLabel(&TextTheme::bodyMedium, this);
        heading->setText(title);
        auto* explaining = new ThemedLabel(&TextTheme::bodySmall, this);
        explaining->color(&StudioColors::textMuted);
        explaining->setText(line);
        texts->addWidget(heading);
        texts->addWidget(explaining);
        row->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { action_->trigger(); }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            action_->trigger();
        else
            QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent*) override {
        // The highlight marks keyboard focus as well as hover. The repaint for a hover change is
        // requested in enterEvent and leaveEvent; QWidget's own focus handlers request the one for
        // focus.
        if (!hasFocus() && !underMouse()) return;
        QPainter painter(this);
        painter.fillRect(rect(), StudioTheme::colors(this).accentSoft);
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    QAction* action_;
};

QString savedText(const QString& name) {
    return l10n::tr("Saved “{name}” to Presets › My looks", {{"name", name}});
}

QString copiedText(int changed) {
    // Only 1 takes the singular; 0 reads as "Copied edits to 0 photos".
    return changed == 1 ? l10n::tr("Copied edits to 1 photo") : l10n::tr("Copied edits to {n} photos", {{"n", changed}});
}

QString matchedText(int changed, const QString& name) {
    return changed == 1 ? l10n::tr("Matched colors of 1 photo to {name}", {{"name", name}})
                        : l10n::tr("Matched colors of {n} photos to {name}", {{"n", changed}, {"name", name}});
}

// The pointer turns null when the widget is destroyed, and isVisible is also false while a parent
// is hidden, so both cases count as not shown.
bool stillShown(const QPointer<QWidget>& widget) { return widget && widget->isVisible(); }

}  // namespace

void ElidedButton::setFullText(const QString& text) {
    // The whole text is kept apart from the shown one, so a button that grows wider can bring back
    // letters cut off earlier. Screen readers get it uncut.
    fullText_ = text;
    setAccessibleName(text);
    _elide();
}

QSize ElidedButton::minimumSizeHint() const {
    // Any width will do: the label is cut to fit.
    return {iconSize().width() + 32, QPushButton::minimumSizeHint().height()};
}

void ElidedButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    _elide();
}

void ElidedButton::_elide() {
    // The icon, the gap after it and the sides' padding take their part of the width.
    const int room = width() - iconSize().width() - 8 - 2 * 16;
    // With an 18-pixel icon and a width of 200 the text gets 200 - 18 - 8 - 32 = 142 pixels. Below
    // a width of 58 the room would be negative and is raised to 0.
    setText(fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(room, 0)));
}

PanelActions::PanelActions(AppController& app, PhotoPtr photo, QWidget* parent)
    : QWidget(parent), app_(app), photo_(std::move(photo)) {
    setObjectName("panel-actions");
    auto* row = new QHBoxLayout(this);
    // The top margin is one pixel larger than the others to make up for the line that paintEvent
    // draws along the upper edge.
    row->setContentsMargins(12, 13, 12, 12);
    row->setSpacing(0);

    savePreset_ = new QPushButton(this);
    savePreset_->setObjectName("save-preset");
    savePreset_->setIconSize({int(kButtonIconSize), int(kButtonIconSize)});
    connect(savePreset_, &QPushButton::clicked, this, &PanelActions::_savePreset);
    row->addWidget(savePreset_);
    row->addSpacing(8);

    sync_ = new ElidedButton(this);
    sync_->setObjectName("sync-effects");
    StudioTheme::setVariant(sync_, "filled");
    sync_->setIconSize({int(kButtonIconSize), int(kButtonIconSize)});
    // The width comes from the row's stretch and not from the label's size hint, so shortening the
    // text during a resize does not ask for yet another width.
    sync_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(sync_, &QPushButton::clicked, this, &PanelActions::_sync);
    row->addWidget(sync_, 1);
    row->addSpacing(4);

    more_ = new IconButton(Icon::arrowDropDown, 24, this);
    more_->setObjectName("more-sync");
    more_->setFocusPolicy(Qt::TabFocus);
    moreMenu_ = new QMenu(this);
    moreMenu_->setObjectName("more-sync-menu");
    auto* colors = new QWidgetAction(moreMenu_);
    colors->setData(QStringLiteral("colors"));
    // The action takes ownership of the entry; the panel passed as its parent supplies the theme
    // for the glyph's color.
    colors->setDefaultWidget(new MenuEntry(colors, Icon::palette, l10n::tr("Match colors to this photo"),
                                           l10n::tr("Same color and brightness; keeps their other edits"), this));
    connect(colors, &QAction::triggered, this, [this] {
        // The entry triggers the action directly, past the menu's own mouse and key handling, so
        // the menu has to be closed here.
        moreMenu_->close();
        _matchColors();
    });
    moreMenu_->addAction(colors);
    connect(more_, &QAbstractButton::clicked, this,
            [this] { moreMenu_->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });
    row->addWidget(more_);

    connect(&app_.library(), &Library::changed, this, &PanelActions::refresh);
    refresh();
}

// Reads through photo_ without a check, so the panel needs a photo from its construction on.
void PanelActions::refresh() {
    const StudioColors& colors = StudioTheme::colors(this);
    savePreset_->setText(l10n::tr("Save preset"));
    // Default adjustments stand for an unedited photo, which leaves nothing to save. This comes
    // before the icon is set, because the icon's color depends on the enabled state.
    savePreset_->setEnabled(photo_->adjustments() != Adjustments());
    savePreset_->setIcon(glyphIcon(Icon::bookmarkAdd, kButtonIconSize,
                                   savePreset_->isEnabled() ? colors.text : colors.textMuted));

    const auto targets = static_cast<int>(app_.library().syncTargets(*photo_).size());
    sync_->setEnabled(targets > 0);
    // Three targets give "Sync to 3". With none the button is disabled, the label names no number
    // and the tooltip tells how to choose photos.
    sync_->setFullText(targets > 0 ? l10n::tr("Sync to {n}", {{"n", targets}}) : l10n::tr("Sync effects"));
    sync_->setToolTip(targets > 0 ? QString() : l10n::tr("Tick photos in the filmstrip to copy these edits to them"));
    sync_->setIcon(glyphIcon(Icon::sync, kButtonIconSize, targets > 0 ? colors.onAccent : colors.textMuted));

    more_->setEnabled(targets > 0);
    more_->setToolTip(l10n::tr("More sync options"));
    more_->setAccessibleName(more_->toolTip());
}

void PanelActions::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), StudioTheme::colors(this).line);
}

void PanelActions::_savePreset() {
    // The lambda captures nothing and takes its values as parameters, which live in the
    // coroutine's frame; captures would die with the temporary lambda at the first wait. Dropping
    // the returned task does not stop it. The controller is held by reference and must outlive the
    // wait.
    [](QPointer<QWidget> shown, AppController& app, PhotoPtr photo) -> QCoro::Task<> {
        auto asking = askName(shown, l10n::tr("Save preset"), l10n::tr("My preset"));
        const std::optional<QString> name = co_await asking;
        if (!name) co_return;
        // Saving does not depend on the panel: if it went away while the name was being asked,
        // only the toast is left out.
        app.savePreset(*photo, *name);
        if (stillShown(shown)) showPanelToast(shown, savedText(*name));
    }(this, app_, photo_);
}

void PanelActions::_sync() {
    // The count comes back directly, so the panel is still there and the toast needs no check.
    const int changed = app_.library().syncEffects(*photo_);
    showPanelToast(this, copiedText(changed));
}

void PanelActions::_matchColors() {
    [](QPointer<QWidget> shown, AppController& app, PhotoPtr photo) -> QCoro::Task<> {
        // Failures are caught inside the coroutine, because its task is dropped below and no
        // caller would receive the exception.
        try {
            auto matching = app.matchColorsToThis(photo);
            const int changed = co_await matching;
            // The panel may have been closed or destroyed during the wait, so it is checked after
            // the result arrives.
            if (stillShown(shown)) showPanelToast(shown, matchedText(changed, photo->displayName()));
        } catch (const std::exception& error) {
            // Nothing was changed; the operator sees the other photos as they were.
            qWarning("[studio] match colors: %s", error.what());
        }
    }(this, app_, photo_);
}
