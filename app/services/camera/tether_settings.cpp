#include "app/services/camera/tether_settings.h"

#include <algorithm>

#include "app/support/fitted_name.h"
#include "platform/file_names.h"

namespace {

const QString kFormatKey = QStringLiteral("tether.format");
const QString kPreviewKey = QStringLiteral("tether.preview");
const QString kNextEffectKey = QStringLiteral("tether.next");
const QString kNamingKey = QStringLiteral("tether.naming");
const QString kCustomNameKey = QStringLiteral("tether.custom");
const QString kSequenceKey = QStringLiteral("tether.sequence");
const QString kAutoFrameKey = QStringLiteral("tether.autoFrame");
const QString kMirrorKey = QStringLiteral("tether.mirror");
const QString kCountdownKey = QStringLiteral("tether.countdown");
const QString kHdmiInputKey = QStringLiteral("tether.hdmi");

const QString kDefaultCustomName = QStringLiteral("Session");

// The member whose name is stored under `key`; `field` stays when there is none.
template <typename Enum, std::size_t N>
void readMember(const SettingsStore& store, const QString& key, const std::array<Enum, N>& members, Enum& field) {
    const std::optional<QString> stored = store.getString(key);
    if (!stored) return;
    const std::string text = stored->toStdString();
    const auto match = std::find_if(members.begin(), members.end(), [&text](Enum m) { return name(m) == text; });
    if (match != members.end()) field = *match;
}

template <typename Enum>
QString storedName(Enum member) {
    return QString::fromUtf8(name(member));
}

int clampCountdown(qint64 seconds) { return static_cast<int>(std::clamp<qint64>(seconds, 0, TetherSettings::maxCountdown)); }

}  // namespace

TetherSettings::TetherSettings(QObject* parent) : QObject(parent) {}

QCoro::Task<> TetherSettings::load(SettingsStore& store) {
    store_ = &store;
    readMember(store, kFormatKey, kTetherFormats, format_);
    readMember(store, kPreviewKey, kTetherPreviews, preview_);
    readMember(store, kNextEffectKey, kTetherNextEffects, nextEffect_);
    readMember(store, kNamingKey, kTetherNamings, naming_);
    customName_ = store.getString(kCustomNameKey).value_or(customName_);
    sequence_ = store.getInt(kSequenceKey).value_or(sequence_);
    const std::optional<QString> frame = store.getString(kAutoFrameKey);
    autoFrame_ = frame ? frameStyleNamed(frame->toStdString()) : std::nullopt;
    mirror_ = store.getBool(kMirrorKey).value_or(mirror_);
    // Kept in range even when the file was edited by hand.
    if (const auto seconds = store.getInt(kCountdownKey)) countdown_ = clampCountdown(*seconds);
    hdmiInput_ = store.getString(kHdmiInputKey).value_or(hdmiInput_);
    emit changed();
    co_return;
}

void TetherSettings::update(const Changes& changes) {
    format_ = changes.format.value_or(format_);
    preview_ = changes.preview.value_or(preview_);
    nextEffect_ = changes.nextEffect.value_or(nextEffect_);
    naming_ = changes.naming.value_or(naming_);
    customName_ = changes.customName.value_or(customName_);
    _save();
}

void TetherSettings::setMirror(bool mirror) {
    mirror_ = mirror;
    _save();
}

void TetherSettings::setAutoFrame(std::optional<FrameStyle> style) {
    autoFrame_ = style;
    _save();
}

void TetherSettings::setCountdown(int seconds) {
    countdown_ = clampCountdown(seconds);
    _save();
}

void TetherSettings::setHdmiInput(const QString& choice) {
    hdmiInput_ = choice;
    _save();
}

QString TetherSettings::nameFor(const QString& cameraName, qsizetype appendedBytes) {
    // The custom name gives way, never the camera's name or the number after it.
    const auto named = [&](const QString& after) {
        return fitted_name::fit(fileNameBase(), fitted_name::utf8Size(after) + appendedBytes) + after;
    };
    switch (naming_) {
    case TetherNaming::original: return cameraName;
    case TetherNaming::customAndFile: return named(QStringLiteral(" - ") + cameraName);
    case TetherNaming::customSequence: {
        const qint64 number = sequence_++;
        // Only the counter changed: one write of the settings, not one per tether key, on
        // every shot; at once, so that a crash after the shot never gives its number again.
        if (store_) store_->setInt(kSequenceKey, sequence_, SettingsStore::Write::atOnce);
        return named(QLatin1Char('_') + QString::number(number).rightJustified(4, QLatin1Char('0')));
    }
    }
    return cameraName;
}

QString TetherSettings::fileNameBase() const {
    const QString trimmed = customName_.trimmed();
    const QString base = trimmed.isEmpty() ? kDefaultCustomName : trimmed;
    // Operator text: it must not add a folder to the path or hide the file.
    return QString::fromStdString(platform::SanitizeFileName(base.toStdString()));
}

void TetherSettings::_save() {
    if (store_) {
        store_->setString(kFormatKey, storedName(format_));
        store_->setString(kPreviewKey, storedName(preview_));
        store_->setString(kNextEffectKey, storedName(nextEffect_));
        store_->setString(kNamingKey, storedName(naming_));
        store_->setString(kCustomNameKey, customName_);
        store_->setInt(kSequenceKey, sequence_);
        store_->setString(kAutoFrameKey, autoFrame_ ? storedName(*autoFrame_) : QString());
        store_->setBool(kMirrorKey, mirror_);
        store_->setInt(kCountdownKey, countdown_);
        store_->setString(kHdmiInputKey, hdmiInput_);
    }
    emit changed();
}
