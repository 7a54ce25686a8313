#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class AppController;
class QBoxLayout;
class QPushButton;
class ThemedLabel;
class ModeCard;

// The root screen while no start mode is chosen: the operator picks how Orvela opens from
// now on. The choice is stored only by "Continue".
class ModePickerPage : public QWidget {
    Q_OBJECT
public:
    explicit ModePickerPage(AppController& controller, QWidget* parent = nullptr);

    const QString& selected() const { return selected_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void select(const QString& mode);
    void retranslate();

    AppController& controller_;
    QString selected_;
    ThemedLabel* title_;
    ThemedLabel* subtitle_;
    std::vector<ModeCard*> cards_;
    QBoxLayout* cardRow_;
    QPushButton* continue_;
};
