#pragma once

#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

class AppController;
class KioskThemeShot;
class QPushButton;
class SegmentRow;
class ThemeTile;
class ThemedLabel;
struct KioskTheme;

// The staff's "Selfbooth look" dialog: the built-in skins down the left, each marked where
// it is in use, and on the right the focused skin's guest screens one at a time, its
// description and the button that applies it. A skin the server reports no places for goes
// to this booth's setting at once; one it does goes through the apply dialog, which asks
// where. The marks and the button follow the kiosk settings and the studio account whenever
// they change; the focused skin stays as the staff left it.
class ThemePicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1080;
    static constexpr int kMaxHeight = 720;
    static constexpr int kListWidth = 260;

    ThemePicker(AppController& app, QWidget* window);

    const KioskTheme& focusedTheme() const { return *focused_; }
    const QString& screen() const { return screen_; }

private:
    void _focus(const KioskTheme& theme);
    void _chooseScreen(int index);
    void _use();
    QCoro::Task<> _apply(const KioskTheme& theme);
    void _show();

    AppController& app_;
    const KioskTheme* focused_;
    QString screen_;
    std::vector<ThemeTile*> tiles_;
    SegmentRow* screens_;
    KioskThemeShot* preview_;
    ThemedLabel* name_;
    ThemedLabel* description_;
    ThemedLabel* where_;
    QPushButton* use_;
};

// Opens the picker as the modal route "theme picker" of the navigator holding `context` (a
// plain modal dialog without one), over `context`'s window; completes when it closes.
QCoro::Task<> showKioskThemePicker(QWidget* context, AppController& app);
