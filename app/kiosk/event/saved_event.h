#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "app/kiosk/event/event_setup.h"
#include "app/services/booth/studio_records.h"

class SettingsStore;

// The running event as the settings keep it under "event.current", so that it survives a
// restart: the studio's event, its setup, the prints ordered so far and its booth session's
// folder.
struct SavedEvent {
    static inline const QString kKey = QStringLiteral("event.current");

    StudioEvent event;
    EventSetup setup;
    qint64 prints = 0;
    // None when the event runs without a session folder.
    std::optional<std::filesystem::path> folder{};

    // The compact JSON text of {"event", "setup", "prints", "folder"}.
    QString text() const;
    // What the store holds under the key: none when nothing is stored; JsonTypeError (or
    // the reader's own error) when something is stored that is no such record.
    static std::optional<SavedEvent> read(const SettingsStore& store);
    // The same for a stored text.
    static SavedEvent fromText(const QString& text);

    friend bool operator==(const SavedEvent&, const SavedEvent&) = default;
};
