#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/services/settings/settings_store.h"
#include "app/support/secret_store.h"
#include "app/support/task_chain.h"

// The kiosk's settings: the staff PIN, the idle time, the looks offered to guests and the
// default style, the studio server's address and the kiosk's key, how the program opens and
// the skin. They are kept under "kiosk.settings" as the JSON text of one object, except the
// staff PIN and the kiosk key, which live in the desktop keyring only (never in a file or a
// log). `changed` follows every load and every update, and a change of `remembered`.
class KioskSettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* selfbooth = "selfbooth";
    static constexpr const char* editor = "editor";
    static constexpr const char* defaultStaffPin = "5827";
    static constexpr int minIdleSeconds = 30;
    static constexpr int maxIdleSeconds = 600;

    // For `update`: the fields given change under its rules, the others keep their values.
    struct Changes {
        std::optional<QString> staffPin = std::nullopt;
        std::optional<int> idleSeconds = std::nullopt;
        std::optional<QStringList> lookIds = std::nullopt;
        std::optional<QString> kioskKey = std::nullopt;
        std::optional<QString> startMode = std::nullopt;
        std::optional<bool> autoOpen = std::nullopt;
        std::optional<bool> recordVideo = std::nullopt;
        std::optional<bool> remoteShutter = std::nullopt;
        std::optional<QString> defaultLookId = std::nullopt;
        std::optional<QMap<QString, double>> defaultBeauty = std::nullopt;
        std::optional<QString> themeId = std::nullopt;
    };

    // The studio server's address of a kiosk that stored none, and the one of its former
    // host, which is read as the default (both set when the program is built).
    static QString defaultApiBase();
    static QString formerApiBase();

    // The secrets go to `secrets`, by default the user's keyring.
    explicit KioskSettings(std::unique_ptr<SecretStore> secrets = std::make_unique<Keyring>(), QObject* parent = nullptr);

    // 4 to 8 digits.
    const QString& staffPin() const { return staffPin_; }
    int idleSeconds() const { return idleSeconds_; }
    // In the order offered; the empty id is no look.
    const QStringList& lookIds() const { return lookIds_; }
    const QString& apiBase() const { return apiBase_; }
    // Empty while the kiosk is not signed in to the studio.
    const QString& kioskKey() const { return kioskKey_; }
    // selfbooth, editor, or empty while no choice was made.
    const QString& startMode() const { return startMode_; }
    bool autoOpen() const { return autoOpen_; }
    bool recordVideo() const { return recordVideo_; }
    bool remoteShutter() const { return remoteShutter_; }
    const QString& defaultLookId() const { return defaultLookId_; }
    // Start amounts 0..1 by beauty control id.
    const QMap<QString, double>& defaultBeauty() const { return defaultBeauty_; }
    const QString& themeId() const { return themeId_; }
    // Whether the keyring keeps the PIN and the key for the next run; without a keyring
    // they last this run only.
    bool remembered() const { return remembered_; }

    // Keeps `store`, reads the secrets from the keyring and the rest from the store; what
    // cannot be read keeps its default. A PIN or key that an older file holds moves to the
    // keyring (unless that holds one) and leaves the file. Updates are written from then on.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    // Applies what is given: a PIN only of 4 to 8 digits, the idle time clamped to 30..600
    // (also when not given), the key without surrounding blanks, a start mode only when
    // known, beauty amounts clamped to 0..1. Saved once loaded; notified in any case.
    void update(const Changes& changes);
    // Until the keyring has been handed every secret saved so far.
    QCoro::Task<> secretsWritten();

signals:
    void changed();

private:
    void _read(const nlohmann::ordered_json& stored, bool pinKept, bool keyKept);
    void _save();
    // Hands the secrets as they are now to the keyring, after any handed before; only when
    // they differ from what it was last given or found to hold.
    void _writeSecrets();
    void _setRemembered(bool remembered);

    std::unique_ptr<SecretStore> secrets_;
    SettingsStore* store_ = nullptr;
    TaskChain secretWrites_;

    QString staffPin_ = QString::fromLatin1(defaultStaffPin);
    int idleSeconds_ = 90;
    QStringList lookIds_{QString()};
    QString apiBase_ = defaultApiBase();
    QString kioskKey_;
    QString startMode_;
    bool autoOpen_ = true;
    bool recordVideo_ = true;
    bool remoteShutter_ = false;
    QString defaultLookId_;
    QMap<QString, double> defaultBeauty_;
    QString themeId_ = QStringLiteral("classic");
    bool remembered_ = false;
    // The secrets as last read from or handed to the keyring.
    QString keptPin_;
    QString keptKey_;
};

// A whole amount of Vietnamese dong: digits in threes from the right joined by ".", a
// leading "-" when negative, then " ₫" ("1.234.567 ₫").
QString formatVnd(qint64 amount);
