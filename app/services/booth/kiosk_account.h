#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/booth/kiosk_settings.h"
#include "app/services/booth/online_orders.h"
#include "app/services/booth/studio_records.h"
#include "app/services/settings/settings_store.h"
#include "app/support/clock.h"
#include "app/support/sleep.h"

// What the sign-in works with; tests give their own.
struct KioskAccountOptions {
    using OpenBrowser = std::function<void(const QUrl&)>;

    // The program's store when null.
    SettingsStore* settings = nullptr;
    // The system clock when null.
    const Clock* clock = nullptr;
    // The waits between polls; a Qt timer when empty.
    Sleep sleep = nullptr;
    // DesktopGoogleAuth::openInBrowser (http and https only) when empty.
    OpenBrowser openBrowser = nullptr;
};

// The booth's sign-in to the studio's web account, and what the studio server says about
// that account. Staff sign in with a device link: the booth gets a code, opens the approval
// page, and asks until a manager approved; the key the server then gives goes to the kiosk
// settings (the keyring). The account is kept under "kiosk.account" and shown at the next
// start until it is fetched again. `changed` follows every change of the state. Neither the
// device code nor the key is ever logged. UI thread only.
class KioskAccount : public QObject {
    Q_OBJECT
public:
    using OpenBrowser = KioskAccountOptions::OpenBrowser;

    using Options = KioskAccountOptions;

    // `kiosk` and `online` must outlive the account.
    KioskAccount(KioskSettings& kiosk, OnlineOrders& online, Options options = {}, QObject* parent = nullptr);
    ~KioskAccount() override;

    const std::optional<BoothAccount>& account() const { return account_; }
    // The code shown while a sign-in waits for approval.
    const std::optional<DeviceLinkCode>& linkCode() const { return linkCode_; }
    // The last failed sign-in or refresh.
    const std::optional<QString>& error() const { return error_; }
    // A sign-in asks the server for a code.
    bool connecting() const { return connecting_; }
    bool refreshing() const { return refreshing_; }

    // The kiosk has a key and a studio address.
    bool signedIn() const;
    // What keeps the guest screens from starting, or none.
    std::optional<QString> problem() const;

    // The saved account, when the kiosk is signed in.
    QCoro::Task<> load();
    // Fetches the account again; a 401 signs the kiosk out. Nothing while one runs.
    QCoro::Task<> refresh();
    // True when the kiosk got its key; false when it failed (see `error`), was cancelled or
    // was overtaken by a newer sign-in.
    QCoro::Task<bool> signIn();
    void cancelSignIn();
    void reopenSignInPage();
    // Tells the server (a failure is only logged) and forgets the key.
    QCoro::Task<> signOut();
    // The server no longer takes the key: it is forgotten, with the saved account.
    void keyRejected();
    // The studio's page that connects its Google Drive.
    void openDriveSetup();

signals:
    void changed();

private:
    // The approval steps of signIn, up to the key; throws on failure.
    QCoro::Task<bool> _link(int attempt);
    bool _overtaken(int attempt) const { return generation_ != attempt; }
    void _open(const QUrl& address);
    SettingsStore& _settings() const;

    KioskSettings& kiosk_;
    OnlineOrders& online_;
    Options options_;
    std::unique_ptr<Clock> ownClock_;  // when the options name no clock

    std::optional<BoothAccount> account_;
    std::optional<DeviceLinkCode> linkCode_;
    std::optional<QString> error_;
    bool connecting_ = false;
    bool refreshing_ = false;
    int generation_ = 0;
};
