/*
 * Shows a temporary notice as a child of the window, placed by hand over its content and not by
 * the window's layout. An event filter on the window repositions it on resize, and a timer deletes
 * it.
 */
#include "app/ui/snack_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "app/ui/theme/studio_theme.h"

namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;

// Follows the window's size while it is shown.
class SnackBar : public QWidget {
public:
    SnackBar(QWidget* window, const QString& text, std::chrono::milliseconds shown) : QWidget(window) {
        // showSnackBar finds the earlier notice by this name, so the two strings must stay equal.
        setObjectName(QStringLiteral("snack-bar"));
        setAttribute(Qt::WA_StyledBackground);
        StudioTheme::setVariant(this, "snackbar");
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        row->addWidget(label);
        window->installEventFilter(this);
        place();
        show();
        raise();
        // Tied to this object, so a notice replaced early takes its timer with it.
        QTimer::singleShot(shown, this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) place();
        // Only watches: returning true would keep the resize from the window itself.
        return false;
    }

private:
    void place() {
        QWidget* window = parentWidget();
        // A window 800 wide gives 560 at x = 120; one 400 wide gives 368 at x = 16.
        const int width = std::min(kMaxWidth, window->width() - 2 * kMargin);
        const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
        setGeometry((window->width() - width) / 2, window->height() - kMargin - height, width, height);
    }
};

}  // namespace

void showSnackBar(QWidget* anchor, const QString& text, std::chrono::milliseconds shown) {
    QWidget* window = anchor->window();
    // Never two at once: the newer notice replaces the one still shown.
    for (QWidget* earlier : window->findChildren<QWidget*>(QStringLiteral("snack-bar"), Qt::FindDirectChildrenOnly))
        delete earlier;
    new SnackBar(window, text, shown);
}
