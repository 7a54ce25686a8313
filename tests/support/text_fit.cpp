#include "text_fit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace testsupport {

namespace {

// The widest line of `text` in the widget's font, without the mnemonic marks of buttons.
int textWidth(const QWidget& widget, QString text, bool mnemonics) {
    if (mnemonics) text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

bool labelClipped(const QLabel& label) {
    if (label.text().isEmpty() || Qt::mightBeRichText(label.text()) || label.textFormat() == Qt::RichText) return false;
    const int indent = std::max(0, label.indent());
    const int room = label.contentsRect().width() - 2 * label.margin() - indent;
    if (!label.wordWrap()) return textWidth(label, label.text(), false) > room;
    // A word longer than the line is cut, not wrapped.
    for (const QString& word : label.text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (label.fontMetrics().horizontalAdvance(word) > room) return true;
    return label.heightForWidth(label.width()) > label.height();
}

// Buttons whose text the style lays out: the room is the style's contents rectangle, less
// the icon or indicator that stands before the text.
bool styledButtonClipped(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int lead = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(&button)) contents = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(&button)) contents = QStyle::SE_RadioButtonContents;
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    return textWidth(button, button.text(), true) + lead > room.width();
}

bool buttonClipped(const QAbstractButton& button) {
    if (button.text().isEmpty()) return false;
    if (qobject_cast<const QPushButton*>(&button) || qobject_cast<const QCheckBox*>(&button) ||
        qobject_cast<const QRadioButton*>(&button))
        return styledButtonClipped(button);
    // A button that paints itself says how wide its text needs it to be.
    return button.sizeHint().width() > button.width();
}

bool dropDownClipped(const QComboBox& dropDown) {
    if (dropDown.currentText().isEmpty()) return false;
    QStyleOptionComboBox option;
    option.initFrom(&dropDown);
    option.editable = dropDown.isEditable();
    option.currentText = dropDown.currentText();
    option.currentIcon = dropDown.itemIcon(dropDown.currentIndex());
    option.iconSize = dropDown.iconSize();
    const QRect room =
        dropDown.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &dropDown);
    const int lead = option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4;
    return textWidth(dropDown, dropDown.currentText(), false) + lead > room.width();
}

bool clipped(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return labelClipped(*label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return buttonClipped(*button);
    if (const auto* dropDown = qobject_cast<const QComboBox*>(&widget)) return dropDownClipped(*dropDown);
    return false;
}

QString textOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (const auto* dropDown = qobject_cast<const QComboBox*>(&widget)) return dropDown->currentText();
    return {};
}

}  // namespace

std::vector<QString> clippedTexts(const QWidget& root) {
    std::vector<QString> found;
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<const QWidget*>()) widgets.append(child);
    for (const QWidget* widget : widgets) {
        if (!widget->isVisible()) continue;
        const_cast<QWidget*>(widget)->ensurePolished();
        if (!clipped(*widget)) continue;
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                            : widget->objectName();
        found.push_back(name + QStringLiteral(": ") + textOf(*widget));
    }
    return found;
}

testing::AssertionResult textsFit(const QWidget& root) {
    const std::vector<QString> clipped = clippedTexts(root);
    if (clipped.empty()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "texts cut off by their box:";
    for (const QString& text : clipped) failure << "\n  " << text.toStdString();
    return failure;
}

}  // namespace testsupport
