#include "app/l10n/tr.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>
#include <atomic>
#include <nlohmann/json.hpp>

namespace {

// Read from any thread that builds a message.
std::atomic<bool> speaksVietnamese{true};

// The Vietnamese text of each English text, read once from the resource.
QHash<QString, QString> loadVietnamese() {
    QFile file(QStringLiteral(":/l10n/vi.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[l10n] the Vietnamese table is missing";
        return {};
    }
    const QByteArray bytes = file.readAll();
    const auto table = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!table.is_object()) {
        qWarning() << "[l10n] the Vietnamese table is not a JSON object";
        return {};
    }
    QHash<QString, QString> vietnamese;
    for (const auto& [english, translated] : table.items()) {
        if (translated.is_string())
            vietnamese.insert(QString::fromStdString(english),
                              QString::fromStdString(translated.get<std::string>()));
    }
    return vietnamese;
}

const QHash<QString, QString>& vietnamese() {
    static const QHash<QString, QString> table = loadVietnamese();
    return table;
}

// Every text of the table, English and Vietnamese.
const QSet<QString>& ownTexts() {
    static const QSet<QString> texts = [] {
        QSet<QString> all;
        for (auto it = vietnamese().cbegin(); it != vietnamese().cend(); ++it) {
            all.insert(it.key());
            all.insert(it.value());
        }
        return all;
    }();
    return texts;
}

}  // namespace

void l10n::setVietnamese(bool vietnamese) { speaksVietnamese.store(vietnamese, std::memory_order_relaxed); }

bool l10n::isVietnamese() { return speaksVietnamese.load(std::memory_order_relaxed); }

QString l10n::inVietnamese(const QString& text) { return vietnamese().value(text, text); }

QString l10n::tr(const QString& text, const Params& params) {
    QString result = isVietnamese() ? vietnamese().value(text, text) : text;
    for (const auto& [name, value] : params)
        result.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.toString());
    return result;
}

bool l10n::isOwnText(const QString& text) { return ownTexts().contains(text); }
