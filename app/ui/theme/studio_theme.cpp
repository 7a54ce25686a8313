#include "app/ui/theme/studio_theme.h"

#include <QCoreApplication>
#include <QStyle>
#include <QWidget>
#include <memory>

#include "app/ui/theme/studio_style.h"

namespace {

// Holds a widget's installed theme and its style; a child of that widget, so both go with it.
class ThemeHolder : public QObject {
    Q_OBJECT
public:
    ThemeHolder(QWidget* top, const Theme& theme)
        : QObject(top), theme(theme), style(std::make_unique<StudioStyle>(theme)) {}

    const Theme theme;
    const std::unique_ptr<StudioStyle> style;
};

ThemeHolder* holderOf(const QWidget* widget) {
    return widget->findChild<ThemeHolder*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

namespace StudioTheme {

void install(QWidget* top, const Theme& theme) {
    // Under a style sheet Qt stops passing palettes and fonts down to children; screens and
    // the brand pictures rely on them, so they are passed down as without one (the style's
    // polish covers the children made later).
    QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
    // The old holder leaves at once, so that widgets reading the theme while the new one is
    // installed (on the palette change it sends them) read the new one.
    ThemeHolder* previous = holderOf(top);
    if (previous) previous->setParent(nullptr);
    auto* holder = new ThemeHolder(top, theme);
    // The style sheet's style wraps the proxy and passes it on to every descendant; it is
    // taken off first so that the new proxy is wrapped afresh.
    top->setStyleSheet(QString());
    top->setStyle(holder->style.get());
    top->setStyleSheet(theme.styleSheet);
    top->setPalette(theme.palette);
    top->setFont(theme.text.bodyMedium.font);
    // The old style is released once control is back in the event loop: a widget made anew
    // under its own style sheet, or one already on its way out, may still reach it until then.
    if (previous) previous->deleteLater();
}

const Theme* find(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (const ThemeHolder* holder = holderOf(widget)) return &holder->theme;
    return nullptr;
}

const Theme& of(const QWidget* widget) {
    if (const Theme* theme = find(widget)) return *theme;
    static const Theme fallback = buildTheme(Brightness::light, false);
    return fallback;
}

const StudioColors& colors(const QWidget* widget) { return of(widget).colors; }

const TextTheme& text(const QWidget* widget) { return of(widget).text; }

void setVariant(QWidget* widget, const char* variant) {
    widget->setProperty("variant", QString::fromLatin1(variant));
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

}  // namespace StudioTheme

#include "studio_theme.moc"
