#pragma once

#include <nlohmann/json.hpp>

// How far the uploads of one order have got.
struct UploadCounts {
    int shots = 0;
    int uploaded = 0;
    int uploading = 0;
    int failed = 0;

    nlohmann::ordered_json toJson() const {
        return {{"shots", shots}, {"uploaded", uploaded}, {"uploading", uploading}, {"failed", failed}};
    }
    friend bool operator==(const UploadCounts&, const UploadCounts&) = default;
};
