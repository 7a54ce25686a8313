#pragma once

#include <QDialog>
#include <QPointer>

class AppController;
class QComboBox;
class QPushButton;
class QScrollArea;
class SwitchRow;
class ThemedLabel;

// "Google Drive": the studio's own account signed in on this computer and what goes up by
// itself, or, in a build without the desktop OAuth client, only why there is no sign-in. A
// popup: a tap outside closes it.
class DriveDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMaxHeight = 720;
    static constexpr int kWindowMargin = 32;

    // Failures are told in the snack bar of `anchor`'s window, which outlives the dialog.
    DriveDialog(AppController& app, QWidget* anchor);

    // Shown without blocking the window: as a popup it takes the input until a tap outside it.
    void open() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _signInBody();
    void _refresh();
    void _fit();
    void _signIn();
    void _signOut();

    AppController& app_;
    QPointer<QWidget> anchor_;
    QWidget* body_;
    QScrollArea* scroll_;
    // With desktop sign-in only.
    ThemedLabel* account_ = nullptr;
    QPushButton* signIn_ = nullptr;
    QPushButton* signOut_ = nullptr;
    ThemedLabel* notRemembered_ = nullptr;
    SwitchRow* auto_ = nullptr;
    QComboBox* what_ = nullptr;
    bool busy_ = false;
};

// Opens the dialog as a popup route of the navigator above `anchor` (a plain dialog without one).
void showDriveDialog(AppController& app, QWidget* anchor);
