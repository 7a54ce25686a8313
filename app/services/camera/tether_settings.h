#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/models/frame_style.h"
#include "app/services/camera/tether_options.h"
#include "app/services/settings/settings_store.h"

// What happens to a tethered shot and how the camera is driven: the expected format, the
// viewer's move to new shots, the edit and name a new shot gets, automatic framing,
// mirroring, the shutter's countdown and the capture-card choice. Kept in the settings
// under "tether." keys; `changed` follows every load and every change.
class TetherSettings : public QObject {
    Q_OBJECT
public:
    static constexpr int maxCountdown = 30;

    // For `update`: the fields given change, the others keep their values.
    struct Changes {
        std::optional<TetherFormat> format = std::nullopt;
        std::optional<TetherPreview> preview = std::nullopt;
        std::optional<TetherNextEffect> nextEffect = std::nullopt;
        std::optional<TetherNaming> naming = std::nullopt;
        std::optional<QString> customName = std::nullopt;
    };

    explicit TetherSettings(QObject* parent = nullptr);

    TetherFormat format() const { return format_; }
    TetherPreview preview() const { return preview_; }
    TetherNextEffect nextEffect() const { return nextEffect_; }
    TetherNaming naming() const { return naming_; }
    const QString& customName() const { return customName_; }
    const std::optional<FrameStyle>& autoFrame() const { return autoFrame_; }
    bool mirror() const { return mirror_; }
    // Seconds, 0 to maxCountdown.
    int countdown() const { return countdown_; }
    // "off", "auto" or the id of a capture-card input.
    const QString& hdmiInput() const { return hdmiInput_; }

    // Keeps `store` and takes every stored value that can be read; the others keep their
    // defaults. Changes are written from then on.
    QCoro::Task<> load(SettingsStore& store = SettingsStore::instance());
    void update(const Changes& changes);
    void setMirror(bool mirror);
    void setAutoFrame(std::optional<FrameStyle> style);
    // Clamped to 0..maxCountdown.
    void setCountdown(int seconds);
    void setHdmiInput(const QString& choice);

    // The new base name of a shot whose camera file name, without folder and extension, is
    // `cameraName`. The custom name is made safe for a file name, and cut so that the name
    // with `appendedBytes` more (the caller's extension and number) fits one. In sequence
    // mode each call takes the next number and saves the counter at once, so numbers never
    // repeat.
    QString nameFor(const QString& cameraName, qsizetype appendedBytes = 0);

signals:
    void changed();

private:
    void _save();
    // The custom name as it goes into file names.
    QString fileNameBase() const;

    SettingsStore* store_ = nullptr;
    TetherFormat format_ = TetherFormat::jpeg;
    TetherPreview preview_ = TetherPreview::locateLatest;
    TetherNextEffect nextEffect_ = TetherNextEffect::syncPrevious;
    TetherNaming naming_ = TetherNaming::original;
    QString customName_ = QStringLiteral("Session");
    qint64 sequence_ = 1;
    std::optional<FrameStyle> autoFrame_;
    bool mirror_ = false;
    int countdown_ = 5;
    QString hdmiInput_ = QStringLiteral("auto");
};
