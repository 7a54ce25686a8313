#include "app/services/settings/prefs_guard.h"

#include <QDebug>
#include <ctime>
#include <string>

#include "app/services/settings/settings_file.h"
#include "app/services/settings/settings_store.h"
#include "app/support/regular_file.h"

namespace fs = std::filesystem;

namespace {

QString pathText(const fs::path& path) { return QString::fromStdString(path.string()); }

// Local time as year-month-dayThours-minutes-seconds-milliseconds[microseconds].
QString timeStamp(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(now.time_since_epoch());
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const auto micros = (sinceEpoch - wholeSeconds).count();
    const std::time_t secondsSinceEpoch = wholeSeconds.count();
    std::tm local{};
    localtime_r(&secondsSinceEpoch, &local);
    char dateAndTime[32];
    std::strftime(dateAndTime, sizeof dateAndTime, "%Y-%m-%dT%H-%M-%S", &local);
    QString stamp = QStringLiteral("%1-%2").arg(dateAndTime).arg(micros / 1000, 3, 10, QLatin1Char('0'));
    if (micros % 1000 != 0) stamp += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return stamp;
}

}  // namespace

QCoro::Task<> PrefsGuard::repair() {
    try {
        co_await repairFile(SettingsStore::defaultFile());
    } catch (const std::exception& error) {
        qInfo().noquote() << "[prefs] could not check the preferences file:" << error.what();
    }
}

QCoro::Task<std::optional<fs::path>> PrefsGuard::repairFile(fs::path file) {
    std::string bytes;
    try {
        bytes = regular_file::read(file);
    } catch (const regular_file::ReadError& error) {
        if (error.kind() == regular_file::ReadError::Kind::missing) co_return std::nullopt;
        throw;
    }
    if (bytes.empty() || parseSettingsObject(bytes)) co_return std::nullopt;
    const fs::path aside = setAsideFile(file, std::chrono::system_clock::now());
    qInfo().noquote()
        << QStringLiteral("[prefs] %1 was damaged; moved to %2").arg(pathText(file), pathText(aside));
    fs::rename(file, aside);
    co_return aside;
}

fs::path PrefsGuard::setAsideFile(const fs::path& file, std::chrono::system_clock::time_point now) {
    QString name = pathText(file.filename());
    if (name.endsWith(QLatin1String(".json"))) name.chop(5);
    const QString aside = name + QStringLiteral(".broken-") + timeStamp(now) + QStringLiteral(".json");
    return file.parent_path() / aside.toStdString();
}
