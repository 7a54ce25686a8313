#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QVBoxLayout;
class ThemedLabel;

// A titled block of a tool panel whose header opens and closes its content. Whether it is
// open lives only as long as the section.
class ToolSection : public QWidget {
    Q_OBJECT
public:
    ToolSection(const QString& title, bool startsOpen, QWidget* parent = nullptr);
    // With a reset action, the header carries a small button that calls it; a press on that
    // button leaves the section as it is.
    ToolSection(const QString& title, bool startsOpen, std::function<void()> reset, QWidget* parent = nullptr);

    // Adds a control under the header, stretched to the full width.
    void add(QWidget* child);
    bool isOpen() const { return open_; }
    void toggle();

private:
    bool open_;
    QWidget* content_;
    QVBoxLayout* contentColumn_;
    QWidget* chevron_;
    QVariantAnimation turn_;
};

// The small paragraph under a control that explains it.
class Hint : public QWidget {
    Q_OBJECT
public:
    explicit Hint(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    ThemedLabel* label_;
};
