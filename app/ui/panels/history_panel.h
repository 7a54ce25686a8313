#pragma once

#include <QAbstractButton>
#include <QScrollArea>
#include <QString>
#include <vector>

#include "app/models/photo.h"

class AppController;
class HistoryRow;
class QVBoxLayout;

// A stored history label in the interface language: each piece between ": " translated on its
// own, so a label made from "Auto frame: {style}" reads translated in both halves.
QString historyTitle(const QString& label);

// The body of the "History" panel: the photo's edit steps, newest first, each with the time it
// was made ("Original" has none); the step the photo is at is selected and the steps a redo
// would bring back are muted. A tap takes the photo to that step. It follows the library in
// place; a new selection comes by `setPhoto`.
class HistoryPanel : public QScrollArea {
    Q_OBJECT

public:
    HistoryPanel(AppController& app, PhotoPtr photo, QWidget* parent = nullptr);

    void setPhoto(PhotoPtr photo);
    void refresh();
    // The rows, newest first.
    const std::vector<HistoryRow*>& rows() const { return rows_; }

private:
    AppController& app_;
    PhotoPtr photo_;
    QVBoxLayout* column_;
    std::vector<HistoryRow*> rows_;
};

// One step of the list: a radio mark, the step's title and its time.
class HistoryRow : public QAbstractButton {
    Q_OBJECT

public:
    enum class State { done, current, undone };

    explicit HistoryRow(QWidget* parent = nullptr);

    // No time: the row has one line.
    void setStep(const QString& title, const QString& time, State state);
    const QString& time() const { return time_; }
    State state() const { return state_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString time_;
    State state_ = State::done;
};
