#include "app/services/booth/kiosk_settings.h"

#include <nlohmann/json.hpp>

#include "app/models/json_text.h"

namespace {

const QString kSettingsKey = QStringLiteral("kiosk.settings");

bool isStartMode(const QString& mode) { return mode == KioskSettings::selfbooth || mode == KioskSettings::editor; }

}  // namespace

KioskSettings::KioskSettings(QObject* parent) : QObject(parent) {}

QCoro::Task<> KioskSettings::load(SettingsStore& store) {
    store_ = &store;
    const std::string text = store.getString(kSettingsKey).value_or(QStringLiteral("{}")).toStdString();
    const auto stored = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A value of the wrong kind ends the reading; what could not be read keeps its default.
    if (stored.is_object()) {
        const auto mode = stored.find("startMode");
        if (mode != stored.end() && mode->is_string()) startMode_ = QString::fromStdString(mode->get<std::string>());
    }
    emit changed();
    co_return;
}

void KioskSettings::update(const Changes& changes) {
    if (changes.startMode && isStartMode(*changes.startMode)) startMode_ = *changes.startMode;
    _save();
    emit changed();
}

void KioskSettings::_save() {
    if (!store_) return;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["startMode"] = startMode_.toStdString();
    store_->setString(kSettingsKey, QString::fromStdString(jsonText(object)));
}
