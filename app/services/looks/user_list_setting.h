#pragma once

#include <QDebug>
#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/models/json_read.h"
#include "app/models/json_text.h"
#include "app/services/settings/settings_store.h"

// A list the user made (looks, colour references), kept in the settings as the JSON text of
// an array of Item::toJson objects.

// Reads the list under `key`. A stored value that cannot be read never stops the program
// from starting: it is logged after `failureLog`, the list starts empty, and the value is kept
// under `key` + ".broken" (replacing an older one) before anything rewrites `key`, so
// nothing the user made is lost.
template <class Item>
std::vector<Item> readUserList(SettingsStore& store, const QString& key, const char* failureLog) {
    const std::optional<QString> stored = store.storedText(key);
    if (!stored) return {};
    try {
        if (!store.getString(key)) throw JsonTypeError("The stored value is not a text");
        const auto list = nlohmann::ordered_json::parse(stored->toStdString(), nullptr, /*allow_exceptions=*/false);
        if (list.is_discarded()) throw JsonTypeError("The stored value is not JSON");
        if (!list.is_array()) throw JsonTypeError("The stored value is not a JSON array");
        std::vector<Item> items;
        for (const auto& element : list) items.push_back(Item::fromJson(element));
        return items;
    } catch (const JsonTypeError& error) {
        qInfo().noquote() << failureLog << error.what();
        store.setString(key + QStringLiteral(".broken"), *stored);
        return {};
    }
}

template <class Item>
QString userListText(const std::vector<Item>& items) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Item& item : items) list.push_back(item.toJson());
    return QString::fromStdString(jsonText(list));
}
