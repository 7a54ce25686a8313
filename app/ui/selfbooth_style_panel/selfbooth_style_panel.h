#pragma once

#include <QScrollArea>
#include <QStringList>
#include <vector>

class AppController;
class DropDown;
class SegmentRow;
class StyleLevel;
class StylePick;
class SwitchRow;
class ThemedLabel;

// How a selfbooth session starts: the looks customers may choose from, the look and beauty
// levels each session starts with, and how the shooting goes. Every change is stored at once
// in the kiosk or tether settings, and what the panel shows is always what they hold.
class SelfboothStylePanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SelfboothStylePanel(AppController& app, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The controls made anew in the language of the moment, over the looks of the moment.
    void _build();
    // Every control shown as the settings are now.
    void _show();
    // The stored looks on offer, in their order, that are looks of the preset store.
    QStringList _offered() const;
    // The stored starting look when it is on offer, else none.
    QString _shownStart(const QStringList& offered) const;
    void _toggleOffer(const QString& id);

    AppController& app_;
    std::vector<std::pair<QString, StylePick*>> picks_;
    DropDown* start_ = nullptr;
    ThemedLabel* noFilterHint_ = nullptr;
    std::vector<StyleLevel*> levels_;
    SwitchRow* remote_ = nullptr;
    ThemedLabel* countdownTitle_ = nullptr;
    SegmentRow* countdown_ = nullptr;
    SwitchRow* mirror_ = nullptr;
    SwitchRow* video_ = nullptr;
};
