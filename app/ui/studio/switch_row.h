#pragma once

#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class ThemedLabel;

// A list row with a title, a subtitle under it and a switch at its end; the switch carries
// the row's key. Only the operator's taps on the switch are told (`switched`).
class SwitchRow : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& key, const QString& title, QWidget* parent = nullptr);

    // A leading widget, before the texts.
    void setLeading(QWidget* widget);
    // A widget right after the title.
    void addAfterTitle(QWidget* widget);
    ThemedLabel& subtitle() const { return *subtitle_; }
    // A new subtitle may take more lines: the layouts above learn the row's new height.
    void setSubtitle(const QString& text);
    // Shows `on` without telling it.
    void setOn(bool on);
    bool isOn() const;

signals:
    void switched(bool on);

private:
    QHBoxLayout* row_;
    QHBoxLayout* titleRow_;
    ThemedLabel* subtitle_;
    QCheckBox* switch_;
};
