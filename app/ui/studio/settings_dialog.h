#pragma once

#include <QDialog>
#include <QPointer>
#include <qcoro/qcorotask.h>

class AppController;
class QAbstractButton;
class QScrollArea;
class Navigator;
class SegmentRow;
class ThemedLabel;

// The program's settings, each written at once through the service that keeps it: the
// appearance, the shutter's countdown, the capture card for live view, the language, the
// customer kiosk's actions and what the program opens into. There is no OK or Cancel; every
// value is read again from its service whenever that service notifies.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Over `window`; a new start mode brings `navigator` (none: this dialog alone) back to
    // its root, where the start gate shows the mode's screen.
    SettingsDialog(AppController& app, Navigator* navigator, QWidget* window);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _chooseStartMode(const QString& mode);
    void _showAppearance();
    void _showCountdown();
    void _showStartMode();
    void _retranslate();

    AppController& app_;
    QPointer<Navigator> navigator_;
    QScrollArea* scroll_;
    ThemedLabel* title_;
    QAbstractButton* close_;
    ThemedLabel* appearanceTitle_;
    SegmentRow* appearance_;
    ThemedLabel* appearanceHint_;
    ThemedLabel* captureTitle_;
    ThemedLabel* countdownTitle_;
    SegmentRow* countdown_;
    ThemedLabel* languageTitle_;
    ThemedLabel* kioskTitle_;
    ThemedLabel* kioskText_;
    ThemedLabel* startModeTitle_;
    SegmentRow* startMode_;
};

// Opens the settings as the modal route "settings" of the navigator holding `parent` (a plain
// modal dialog without one), over `parent`'s window so that it outlives a change of the screen
// under it; completes when it closes.
QCoro::Task<> showSettingsDialog(QWidget* parent, AppController& app);
