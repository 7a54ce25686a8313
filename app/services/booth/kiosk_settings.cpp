#include "app/services/booth/kiosk_settings.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/models/json_read.h"
#include "app/models/json_text.h"

namespace {

using Json = nlohmann::ordered_json;

const QString kSettingsKey = QStringLiteral("kiosk.settings");
const QString kPinSecret = QStringLiteral("kiosk.staffPin");
const QString kKeySecret = QStringLiteral("kiosk.kioskKey");

bool isStartMode(const QString& mode) { return mode == KioskSettings::selfbooth || mode == KioskSettings::editor; }

bool isPin(const QString& pin) {
    return pin.size() >= 4 && pin.size() <= 8 &&
           std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int clampedIdle(qint64 seconds) {
    return static_cast<int>(std::clamp<qint64>(seconds, KioskSettings::minIdleSeconds, KioskSettings::maxIdleSeconds));
}

double clampedAmount(double amount) { return std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0); }

QString textOf(const std::string& text) { return QString::fromStdString(text); }

// The offer of earlier versions, and the one that replaces it.
const QStringList kEarlierLooks{QString(), "film-warm", "bright-airy", "bright-pastel", "bw-classic"};
const QStringList kCurrentLooks{QString(),     "booth-korean",  "portrait-soft",       "booth-peach",
                                "bright-airy", "bright-pastel", "natural-crisp",       "booth-cool",
                                "booth-flash", "film-warm",     "film-vintage",        "film-classic-chrome",
                                "moody-teal",  "bw-classic",    "bw-dramatic"};

}  // namespace

QString KioskSettings::defaultApiBase() { return QStringLiteral(ORVELA_STUDIO_API_BASE); }
QString KioskSettings::formerApiBase() { return QStringLiteral(ORVELA_STUDIO_FORMER_API_BASE); }

KioskSettings::KioskSettings(std::unique_ptr<SecretStore> secrets, QObject* parent)
    : QObject(parent), secrets_(std::move(secrets)) {}

QCoro::Task<> KioskSettings::load(SettingsStore& store) {
    store_ = &store;
    auto pinRead = secrets_->read(kPinSecret);
    const SecretStore::Read pin = co_await pinRead;
    auto keyRead = secrets_->read(kKeySecret);
    const SecretStore::Read key = co_await keyRead;
    remembered_ = pin.available && key.available;
    if (pin.secret) staffPin_ = *pin.secret;
    if (key.secret) kioskKey_ = *key.secret;

    keptPin_ = staffPin_;
    keptKey_ = kioskKey_;

    Json stored = Json::parse(store.getString(kSettingsKey).value_or(QStringLiteral("{}")).toStdString(), nullptr,
                              /*allow_exceptions=*/false);
    if (stored.is_object()) {
        _read(stored, pin.secret.has_value(), key.secret.has_value());
        // Secrets of an older file leave it now, the rest of it as it was.
        if (stored.contains("staffPin") || stored.contains("kioskKey")) {
            stored.erase("staffPin");
            stored.erase("kioskKey");
            store.setString(kSettingsKey, QString::fromStdString(jsonText(stored)), SettingsStore::Write::atOnce);
            if (remembered_) _writeSecrets();
        }
    }
    emit changed();
}

void KioskSettings::_read(const Json& stored, bool pinKept, bool keyKept) {
    // A value of the wrong kind ends the reading; what was not read keeps its default.
    try {
        if (!pinKept) staffPin_ = textOf(jsonread::text(stored, "staffPin", staffPin_.toStdString()));
        // Clamped as `update` does: a stored 5 would fire the idle prompt at once.
        idleSeconds_ = clampedIdle(jsonread::integer(stored, "idleSeconds", idleSeconds_));
        if (jsonread::present(stored, "lookIds")) {
            lookIds_.clear();
            for (const std::string& id : jsonread::texts(stored, "lookIds")) lookIds_ << textOf(id);
        }
        apiBase_ = textOf(jsonread::text(stored, "apiBase", apiBase_.toStdString()));
        if (!keyKept) kioskKey_ = textOf(jsonread::text(stored, "kioskKey", kioskKey_.toStdString()));
        startMode_ = textOf(jsonread::text(stored, "startMode", startMode_.toStdString()));
        autoOpen_ = jsonread::boolean(stored, "autoOpen", autoOpen_);
        recordVideo_ = jsonread::boolean(stored, "recordVideo", recordVideo_);
        remoteShutter_ = jsonread::boolean(stored, "remoteShutter", remoteShutter_);
        defaultLookId_ = textOf(jsonread::text(stored, "defaultLookId", defaultLookId_.toStdString()));
        themeId_ = textOf(jsonread::text(stored, "themeId", themeId_.toStdString()));
        if (const Json* beauty = jsonread::object(stored, "defaultBeauty")) {
            for (const auto& [id, amount] : beauty->items())
                if (amount.is_number()) defaultBeauty_.insert(textOf(id), clampedAmount(amount.get<double>()));
        }
    } catch (const JsonTypeError&) {
    }
    if (!formerApiBase().isEmpty() && apiBase_ == formerApiBase()) apiBase_ = defaultApiBase();
    if (lookIds_ == kEarlierLooks) lookIds_ = kCurrentLooks;
}

void KioskSettings::update(const Changes& changes) {
    if (changes.staffPin && isPin(*changes.staffPin)) staffPin_ = *changes.staffPin;
    idleSeconds_ = clampedIdle(changes.idleSeconds.value_or(idleSeconds_));
    if (changes.lookIds) lookIds_ = *changes.lookIds;
    if (changes.autoOpen) autoOpen_ = *changes.autoOpen;
    if (changes.recordVideo) recordVideo_ = *changes.recordVideo;
    if (changes.remoteShutter) remoteShutter_ = *changes.remoteShutter;
    if (changes.defaultLookId) defaultLookId_ = *changes.defaultLookId;
    if (changes.themeId) themeId_ = *changes.themeId;
    if (changes.kioskKey) kioskKey_ = changes.kioskKey->trimmed();
    if (changes.startMode && isStartMode(*changes.startMode)) startMode_ = *changes.startMode;
    if (changes.defaultBeauty) {
        QMap<QString, double> beauty;
        for (auto it = changes.defaultBeauty->cbegin(); it != changes.defaultBeauty->cend(); ++it)
            beauty.insert(it.key(), clampedAmount(it.value()));
        defaultBeauty_ = std::move(beauty);
    }
    _save();
    emit changed();
}

void KioskSettings::_save() {
    if (!store_) return;
    Json object = Json::object();
    object["idleSeconds"] = idleSeconds_;
    Json looks = Json::array();
    for (const QString& id : lookIds_) looks.push_back(id.toStdString());
    object["lookIds"] = std::move(looks);
    object["apiBase"] = apiBase_.toStdString();
    object["startMode"] = startMode_.toStdString();
    object["autoOpen"] = autoOpen_;
    object["recordVideo"] = recordVideo_;
    object["remoteShutter"] = remoteShutter_;
    object["defaultLookId"] = defaultLookId_.toStdString();
    Json beauty = Json::object();
    for (auto it = defaultBeauty_.cbegin(); it != defaultBeauty_.cend(); ++it) beauty[it.key().toStdString()] = it.value();
    object["defaultBeauty"] = std::move(beauty);
    object["themeId"] = themeId_.toStdString();
    store_->setString(kSettingsKey, QString::fromStdString(jsonText(object)), SettingsStore::Write::atOnce);
    _writeSecrets();
}

void KioskSettings::_writeSecrets() {
    if (staffPin_ == keptPin_ && kioskKey_ == keptKey_) return;
    keptPin_ = staffPin_;
    keptKey_ = kioskKey_;
    // One write after another, so the keyring ends with what the last update gave.
    const QString pin = staffPin_;
    const QString key = kioskKey_;
    const QPointer<KioskSettings> self(this);
    SecretStore* secrets = secrets_.get();
    secretWrites_.then([self, secrets, pin, key]() -> QCoro::Task<> {
        // A write queued behind another may start after the settings, and their keyring, are gone.
        if (!self) co_return;
        auto pinWrite = secrets->write(kPinSecret, pin);
        const bool pinKept = co_await pinWrite;
        if (!self) co_return;
        auto keyWrite = secrets->write(kKeySecret, key);
        const bool keyKept = co_await keyWrite;
        if (self) self->_setRemembered(pinKept && keyKept);
    });
}

QCoro::Task<> KioskSettings::secretsWritten() {
    auto written = secretWrites_.then([]() -> QCoro::Task<> { co_return; });
    co_await written;
}

void KioskSettings::_setRemembered(bool remembered) {
    if (remembered == remembered_) return;
    remembered_ = remembered;
    emit changed();
}

QString formatVnd(qint64 amount) {
    const quint64 magnitude = amount < 0 ? 0 - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    const QString digits = QString::number(magnitude);
    QString grouped = amount < 0 ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u'.';
        grouped += digits[i];
    }
    return grouped + QStringLiteral(" ₫");
}
