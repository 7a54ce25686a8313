/*
 * Lays out a dialog's top row, in which the title takes the spare width and pushes the close
 * button to the right edge, and turns a click on that button into the dialog's reject().
 */
#include "app/ui/studio/dialog_header.h"

#include <QDialog>
#include <QHBoxLayout>

#include "app/l10n/tr.h"
#include "app/ui/studio/icon_button.h"
#include "app/ui/theme/glyph_label.h"
#include "app/ui/theme/themed_label.h"

namespace {

constexpr qreal kIconSize = 22;
constexpr int kCloseSide = 36;

}  // namespace

DialogHeader::DialogHeader(Icon icon, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName("dialog-header");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new GlyphLabel(icon, kIconSize, &StudioColors::text, false, this));
    auto* label = new ThemedLabel(&TextTheme::titleMedium, this);
    label->setText(title);
    row->addWidget(label, 1);
    auto* close = new IconButton(Icon::close, kIconSize, this);
    close->setObjectName("dialog-close");
    close->setFixedSize(kCloseSide, kCloseSide);
    close->setCursor(Qt::PointingHandCursor);
    const QString closeText = l10n::tr("Close");
    close->setToolTip(closeText);
    close->setAccessibleName(closeText);
    connect(close, &QAbstractButton::clicked, this, [this] {
        // The window is looked up at the click, not at construction, so the header may sit at any
        // depth in the dialog. In a window that is not a QDialog the cast gives null and the click
        // does nothing.
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->reject();
    });
    close_ = close;
    row->addWidget(close);
}
