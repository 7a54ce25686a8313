#pragma once

#include <QDialog>
#include <QWidget>
#include <qcoro/qcorotask.h>

class AppController;
class IntField;
class QAbstractButton;
class QScrollArea;
class ThemedLabel;

// What staff set for the customer kiosk, in a scrolling column: the button that opens it,
// the studio account, the staff PIN and the idle time, and notes on where the other kiosk
// settings live. Each keystroke in a field goes through the kiosk settings' own rules at once; the field keeps
// what was typed and says so when the value in force is another.
class KioskSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit KioskSettingsView(AppController& app, QWidget* parent = nullptr);

    QScrollArea* scroll() const { return scroll_; }

signals:
    void closePressed();

protected:
    void changeEvent(QEvent* event) override;

private:
    void _showInForce();
    void _retranslate();

    AppController& app_;
    QScrollArea* scroll_;
    ThemedLabel* title_;
    QAbstractButton* close_;
    ThemedLabel* intro_;
    ThemedLabel* accountTitle_;
    ThemedLabel* staffTitle_;
    IntField* pin_;
    IntField* idle_;
    ThemedLabel* forgotten_;
    ThemedLabel* pinNote_;
    ThemedLabel* sessionNote_;
    ThemedLabel* styleNote_;
};

// The dialog "Kiosk" around the view, as tall as its content up to its limit.
class KioskSettingsDialog : public QDialog {
    Q_OBJECT
public:
    KioskSettingsDialog(AppController& app, QWidget* window);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _fit();

    KioskSettingsView* view_;
};

// Opens the dialog as the modal route "kiosk-settings" of the navigator holding `parent` (a
// plain modal dialog without one), over `parent`'s window; completes when it closes.
QCoro::Task<> showKioskSettingsDialog(QWidget* parent, AppController& app);
