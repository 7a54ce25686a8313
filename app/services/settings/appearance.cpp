#include "app/services/settings/appearance.h"

#include <QGuiApplication>
#include <QPalette>

#include "app/main/dark_palette.h"
#include "app/models/enum_names.h"

namespace {

constexpr std::array<std::string_view, 3> modeNames = {"system", "light", "dark"};

const QString modeKey = QStringLiteral("appearance.mode");

}  // namespace

Appearance::Appearance(QObject* parent)
    : QObject(parent), systemIsDark_(isDarkPalette(QGuiApplication::palette())) {}

QCoro::Task<> Appearance::load(SettingsStore& store) {
    store_ = &store;
    if (const auto stored = store.getString(modeKey))
        mode_ = models::memberNamed<ThemeMode>(modeNames, stored->toStdString()).value_or(mode_);
    emit changed();
    co_return;
}

void Appearance::setMode(ThemeMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    if (store_) store_->setString(modeKey, QString::fromUtf8(models::memberName(modeNames, mode)));
    emit changed();
}

bool Appearance::isDark() const {
    switch (mode_) {
    case ThemeMode::light: return false;
    case ThemeMode::dark: return true;
    case ThemeMode::system: return systemIsDark_;
    }
    return false;
}
