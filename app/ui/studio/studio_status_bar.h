#pragma once

#include <QFrame>
#include <array>

class HomePage;
class IconButton;
class MenuButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class StudioToolButton;

// The bar under the filmstrip: the selected photo's place in the visible list, its name,
// stars and mark, then the Format, Sort, Filter and View menus and the Compare button. It
// keeps no state: the library and the window hold what it shows.
class StudioStatusBar : public QFrame {
    Q_OBJECT

public:
    explicit StudioStatusBar(HomePage& page, QWidget* parent = nullptr);

    void refresh(bool compact);

protected:
    void changeEvent(QEvent* event) override;

private:
    HomePage& page_;
    bool compact_ = false;
    QScrollArea* scroll_;
    QHBoxLayout* row_;
    QLabel* position_;
    QLabel* name_;
    std::array<IconButton*, 5> stars_{};
    QFrame* divider_;
    StudioToolButton* mark_;
    QWidget* stretch_;
    MenuButton* format_;
    MenuButton* sort_;
    MenuButton* filter_;
    MenuButton* view_;
    StudioToolButton* compare_;
};
