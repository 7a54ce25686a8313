#pragma once

#include <QFrame>
#include <functional>

class CameraPill;
class LabelButton;
class HomePage;
class IconButton;
class QAction;
class QMenu;

// The studio window's top bar in the narrow layout: the mode button, the working folder, the
// camera's status, Undo and a More menu with the commands the wide bar shows besides.
class CompactTopBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int kHeight = 52;

    explicit CompactTopBar(HomePage& page, QWidget* parent = nullptr);

    void refresh();
    QMenu* moreMenu() const { return more_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAction* _entry(const char* key, std::function<void()> act);

    HomePage& page_;
    IconButton* mode_;
    LabelButton* folder_;
    CameraPill* pill_;
    IconButton* undo_;
    IconButton* moreButton_;
    QMenu* more_;
    QAction* redo_;
    QAction* fit_;
    QAction* compare_;
    QAction* import_;
    QAction* reset_;
    QAction* help_;
};
