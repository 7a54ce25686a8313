#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <vector>

// One capture-card input the camera plug-in offers.
struct VideoInput {
    QString id;    // the device identifier "startHdmi" is given back
    QString name;  // the friendly name shown to the user and matched by the "auto" choice

    friend bool operator==(const VideoInput&, const VideoInput&) = default;
    // "VideoInput(" + name + ")".
    QString toString() const;
};

inline size_t qHash(const VideoInput& input, size_t seed = 0) { return qHashMulti(seed, input.id, input.name); }

// The input the capture-card choice names: none for "off"; for "auto" the first input whose
// name marks it as a capture card (so an ordinary webcam is never taken); otherwise the
// input with that id, none when it is not present.
std::optional<VideoInput> pickHdmiInput(const std::vector<VideoInput>& inputs, const QString& choice);
