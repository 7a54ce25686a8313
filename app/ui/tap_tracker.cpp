/*
 * Sits as an event filter on the application and turns press and release pairs into taps. A press
 * is kept in a map by device and button or touch point; its release takes it out again and, if
 * quick and close enough, looks up the control under the release point. The lookup climbs from the
 * innermost widget outwards, asking first for a row, menu entry or scene element and then for a
 * tappable widget. A name found there is used as the label, while tooltips and texts must pass the
 * own-text check before they are reported.
 */
#include "app/ui/tap_tracker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QGraphicsItem>
#include <QGraphicsObject>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLabel>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWindow>
#include <exception>

#include "app/l10n/tr.h"
#include "app/services/settings/analytics.h"

namespace {

constexpr int kCompleteAncestors = 80;
// Counts ancestors beyond the starting widget: labelOf looks at up to 25 widgets in all.
constexpr int kKeyAncestors = 24;

const QString kUnlabeled = QStringLiteral("unlabeled");

// An object name that is ours, not one of Qt's inner parts.
QString keyOf(const QObject* object) {
    const QString name = object->objectName().trimmed();
    return name.startsWith(QLatin1String("qt_")) ? QString() : name;
}

// Takes a copy to edit: trimming does not count the zero-width space and the byte order mark as
// whitespace, so they go first.
bool isBlank(QString text) {
    text.remove(QChar(0x200B)).remove(QChar(0xFEFF));
    return text.trimmed().isEmpty();
}

// The doubled ampersand is parked as \x01 while the single ones are removed: "Save && E&xit"
// becomes "Save & Exit".
QString withoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// A text or tooltip goes out only when the program wrote it: names of customers, sessions
// or files stay here.
QString ownOrUnlabeled(const QString& text) {
    if (isBlank(text)) return kUnlabeled;
    const QString label = text.simplified();
    // Both forms are tried because simplified() also folds inner line breaks and runs of spaces,
    // which a program text may contain. The folded form is the one reported.
    return l10n::isOwnText(label) || l10n::isOwnText(text.trimmed()) ? label : kUnlabeled;
}

// A key with a slash is taken for a path and reduced, so "orders/42.jpg" is reported as "photo".
QString fromKey(const QString& key) { return key.contains(QLatin1Char('/')) ? QStringLiteral("photo") : key; }

bool isTappable(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || widget->property("tappable").toBool();
}

bool isComplete(const QWidget* widget) { return qobject_cast<const QAbstractButton*>(widget) || !keyOf(widget).isEmpty(); }

// The text a widget shows, if it shows one.
QString shownText(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return withoutMnemonic(button->text());
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    return {};
}

// The first text under `widget`, depth first; a tooltip met on the way when none is known.
QString firstText(const QWidget* widget, QString& tooltip) {
    // The text comes back unchecked, so the caller must pass it through ownOrUnlabeled. `tooltip`
    // is filled only while empty, so the first one met is kept.
    if (const QString text = shownText(widget); !isBlank(text)) return text;
    for (const QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (!childWidget || childWidget->isWindow() || childWidget->isHidden()) continue;
        if (tooltip.isEmpty()) tooltip = childWidget->toolTip();
        if (QString text = firstText(childWidget, tooltip); !text.isEmpty()) return text;
    }
    return {};
}

// The nearest key on the way up wins over everything else. Without one, the nearest tooltip goes
// before any text, even when that tooltip then turns out to be "unlabeled".
QString labelOf(const QWidget* found) {
    QString tooltip;
    int climbed = 0;
    for (const QWidget* at = found; at && climbed <= kKeyAncestors; at = at->parentWidget(), ++climbed) {
        if (const QString key = keyOf(at); !key.isEmpty()) return fromKey(key);
        if (tooltip.isEmpty()) tooltip = at->toolTip();
    }
    // Must run before the tooltip is tested below, as the descent may fill it in.
    const QString text = firstText(found, tooltip);
    return ownOrUnlabeled(tooltip.isEmpty() ? text : tooltip);
}

QString firstItemText(const QGraphicsItem* item) {
    if (const auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item); simple && !isBlank(simple->text()))
        return simple->text();
    if (const auto* rich = dynamic_cast<const QGraphicsTextItem*>(item); rich && !isBlank(rich->toPlainText()))
        return rich->toPlainText();
    for (const QGraphicsItem* child : item->childItems())
        if (QString text = firstItemText(child); !text.isEmpty()) return text;
    return {};
}

// A scene's element that takes taps: an object with an object name or the "tappable" mark.
std::optional<QString> itemLabel(QGraphicsItem* hit) {
    for (QGraphicsItem* item = hit; item; item = item->parentItem()) {
        const QGraphicsObject* object = item->toGraphicsObject();
        // Plain graphics items are no QObjects and can carry neither name nor mark, so the climb
        // passes over them.
        if (!object || (keyOf(object).isEmpty() && !object->property("tappable").toBool())) continue;
        // An element that is only marked tappable borrows the key of its nearest named ancestor.
        for (QGraphicsItem* up = item; up; up = up->parentItem())
            if (const QGraphicsObject* keyed = up->toGraphicsObject(); keyed && !keyOf(keyed).isEmpty())
                return fromKey(keyOf(keyed));
        const QString tooltip = item->toolTip();
        return ownOrUnlabeled(tooltip.isEmpty() ? firstItemText(item) : tooltip);
    }
    return std::nullopt;
}

// Rows of item views, menu entries and scene elements, which are no widgets of their own:
// none when `widget` shows no such part at `global` (the search goes on outwards), else the
// label, itself none where the part takes no taps.
std::optional<std::optional<QString>> partLabel(QWidget* widget, QPoint global) {
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        QAction* action = menu->actionAt(menu->mapFromGlobal(global));
        // A filled outer optional around an empty inner one: the search ends here without a label.
        // Returning nullopt would let it go on to the menu's parents.
        if (!action || action->isSeparator()) return std::optional<QString>();
        return std::optional(ownOrUnlabeled(withoutMnemonic(action->text())));
    }
    if (auto* scene = qobject_cast<QGraphicsView*>(widget)) {
        QGraphicsItem* item = scene->itemAt(scene->viewport()->mapFromGlobal(global));
        if (std::optional<QString> label = item ? itemLabel(item) : std::nullopt) return std::optional(label);
        return std::nullopt;
    }
    auto* view = qobject_cast<QAbstractItemView*>(widget);
    if (!view) return std::nullopt;
    // Item views and graphics views resolve positions in viewport coordinates, which differ from
    // the view's own by its frame and headers.
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(global));
    if (!index.isValid()) return std::nullopt;
    if (const QString key = index.data(TapTracker::keyRole).toString(); !isBlank(key))
        return std::optional(fromKey(key.trimmed()));
    const QString tooltip = index.data(Qt::ToolTipRole).toString();
    return std::optional(ownOrUnlabeled(tooltip.isEmpty() ? index.data(Qt::DisplayRole).toString() : tooltip));
}

// Events arrive at the QWindow, while the lookup needs the widget behind it. Null when no
// top-level widget owns that window.
QWidget* windowWidget(const QObject* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

}  // namespace

TapTracker::TapTracker() : TapTracker(Limits{}, &Analytics::tap) {}

TapTracker::TapTracker(Limits limits, Report report) : limits_(limits), report_(std::move(report)) {
    // Needs an existing QApplication, and the destructor needs it still alive.
    qApp->installEventFilter(this);
}

TapTracker::~TapTracker() { qApp->removeEventFilter(this); }

std::optional<QString> TapTracker::labelAt(QWidget* window, QPoint position) {
    // Kept in global coordinates because each widget on the climb maps the point into its own.
    const QPoint global = window->mapToGlobal(position);
    QWidget* hit = window->childAt(position);
    if (!hit) hit = window;
    QWidget* found = nullptr;
    for (QWidget* at = hit; at && !found; at = at->parentWidget()) {
        // Asked before isTappable, so a row or menu entry wins over the widget that holds it. An
        // empty inner label also ends the search.
        if (auto part = partLabel(at, global)) return *part;
        if (isTappable(at)) found = at;
    }
    if (!found) return std::nullopt;
    // A widget that is only marked tappable gives way to the nearest enclosing button or named
    // widget; if none is within reach, it stays the one found.
    if (!isComplete(found)) {
        int climbed = 0;
        for (QWidget* at = found->parentWidget(); at && climbed < kCompleteAncestors; at = at->parentWidget(), ++climbed) {
            if (!isComplete(at) && !qobject_cast<QAbstractButton*>(at)) continue;
            found = at;
            if (isComplete(at)) break;
        }
    }
    return labelOf(found);
}

bool TapTracker::eventFilter(QObject* receiver, QEvent* event) {
    // Qt hands each event to the window and then again to the widget: the window's is the one.
    if (!receiver->isWindowType()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A touch made into a mouse event: the touch itself is counted.
        if (mouse->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen) break;
        // Each button has its own entry, so a right press during a left one does not disturb it.
        // Touch points use their id in the same place, kept apart by the device.
        const PointKey key{mouse->pointingDevice(), mouse->button()};
        if (event->type() == QEvent::MouseButtonPress)
            presses_[key] = {mouse->globalPosition(), mouse->timestamp()};
        else
            _released(receiver, key, mouse->globalPosition(), mouse->timestamp());
        break;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        // One touch event carries several points, each with its own state; moving and resting ones
        // are passed over.
        for (const QEventPoint& point : touch->points()) {
            const PointKey key{touch->pointingDevice(), point.id()};
            if (point.state() == QEventPoint::Pressed)
                presses_[key] = {point.globalPosition(), touch->timestamp()};
            else if (point.state() == QEventPoint::Released)
                _released(receiver, key, point.globalPosition(), touch->timestamp());
        }
        break;
    }
    case QEvent::TouchCancel: {
        const QPointingDevice* device = static_cast<QTouchEvent*>(event)->pointingDevice();
        // A cancelled touch sends no releases, so the device's open presses are dropped here.
        std::erase_if(presses_, [device](const auto& entry) { return entry.first.first == device; });
        break;
    }
    default: break;
    }
    return false;
}

void TapTracker::_released(QObject* window, const PointKey& key, QPointF global, quint64 timestamp) {
    const auto pressed = presses_.find(key);
    if (pressed == presses_.end()) return;
    // Copied, because the erase below invalidates the iterator. Erasing before the checks means a
    // rejected tap leaves no entry behind.
    const Press press = pressed->second;
    presses_.erase(pressed);
    // Straight-line distance: with the default of 18, a shift of 12 by 12 (about 17) counts and 15
    // by 10 (just over 18) does not.
    if (QLineF(press.global, global).length() > limits_.maxMove) return;
    // The times are unsigned, so the order is checked before the subtraction could wrap. By
    // default a press at 5000 counts up to a release at 6000 inclusive.
    if (timestamp < press.timestamp || timestamp - press.timestamp > static_cast<quint64>(limits_.maxPress.count()))
        return;
    QWidget* top = windowWidget(window);
    if (!top) return;
    try {
        // The filter runs before the window handles the release, so the lookup sees the controls
        // as they were before the tap took effect.
        if (const std::optional<QString> label = labelAt(top, top->mapFromGlobal(global).toPoint())) report_(*label);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[analytics] tap lookup failed: ") + QString::fromUtf8(error.what());
    }
}
