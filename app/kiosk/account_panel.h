#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class AppController;
class GlyphLabel;
class IconButton;
class InitialBadge;
class QLabel;
class QPushButton;
class Spinner;
class ThemedLabel;

// The kiosk's sign-in to the studio as staff see it: signed out (the note and the sign-in
// button), linking (the code to approve in the browser) or signed in (who, the kiosk's and
// studio's names, the state of the studio's Google Drive), and the last error under it. It
// keeps nothing of its own: every change of the account or the kiosk settings shows again
// what they report, and it never waits on what it starts.
class KioskAccountPanel : public QWidget {
    Q_OBJECT
public:
    explicit KioskAccountPanel(AppController& app, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    class Box;

    QWidget* _makeSignedOut();
    QWidget* _makeLinking();
    QWidget* _makeSignedIn();
    void _show();
    void _showSignedIn();
    void _showDrive();
    void _applyStyle();

    AppController& app_;
    QWidget* signedOut_;
    ThemedLabel* signedOutNote_;
    QPushButton* signIn_;
    Spinner* signInSpinner_;
    QWidget* linking_;
    ThemedLabel* approveText_;
    QLabel* code_;
    ThemedLabel* linkingHint_;
    QPushButton* reopen_;
    QPushButton* cancel_;
    QWidget* signedIn_;
    InitialBadge* avatar_;
    ThemedLabel* name_;
    ThemedLabel* detail_;
    QPushButton* signOut_;
    Box* drive_;
    GlyphLabel* driveIcon_;
    ThemedLabel* driveText_;
    QPushButton* driveSetup_;
    IconButton* refresh_;
    Spinner* refreshSpinner_;
    ThemedLabel* error_;
};

// Starts reloading the account (not awaited) and opens the panel in the modal dialog "Studio
// account" over `parent`'s window, as the navigator's popup route "account"; completes when
// the dialog closes.
QCoro::Task<> showAccountDialog(QWidget* parent, AppController& app);
