/*
 * Calls a function once at construction and again at each LanguageChange event of a widget, from
 * an event filter that the widget owns and deletes with itself.
 */
#include "app/ui/panels/live_text.h"

#include <QEvent>
#include <QWidget>

#include "app/l10n/tr.h"

namespace {

// Lives as the widget's child and hears its events first.
class LanguageFollower : public QObject {
public:
    LanguageFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), apply_(std::move(apply)) {
        widget->installEventFilter(this);
        apply_();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) apply_();
        // False lets the widget's own changeEvent still run.
        return false;
    }

private:
    std::function<void()> apply_;
};

}  // namespace

void followLanguage(QWidget* widget, std::function<void()> apply) { new LanguageFollower(widget, std::move(apply)); }

void followLanguage(QWidget* widget, const char* english, std::function<void(const QString&)> show) {
    // The copied text lets `english` go after this call.
    followLanguage(widget, [english = QString::fromUtf8(english), show = std::move(show)] { show(l10n::tr(english)); });
}
