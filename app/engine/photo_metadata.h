#pragma once

#include <cstdint>
#include <memory>
#include <opencv2/core/types.hpp>
#include <string>
#include <vector>

// What a photo file tells about the shot beside its pixels: its Exif (capture date, camera,
// lens, exposure, GPS as the camera wrote them), IPTC and XMP, and its ICC profile. The JPEG
// files made of a photo carry it, so albums sort by the capture and a wide-gamut shot keeps
// its colours. An immutable value, cheap to copy and shared read-only between workers.
class PhotoMetadata {
public:
    // None: a file written with it carries nothing.
    PhotoMetadata() = default;

    // Readies the metadata library for several threads at once (the XMP toolkit's start is
    // not thread-safe) and sends its messages to the debug log. Once at start; a later call
    // does nothing.
    static void initialize();

    // The metadata of the file at `path`, made ready for an upright copy: orientation 1, no
    // thumbnail, and no maker note when the Exif would not fit a JPEG's 64 KiB segment. None
    // when the file holds none or it cannot be read; either is one "[metadata]" log line.
    static PhotoMetadata read(const std::string& path);

    bool empty() const { return !data_; }

    // The encoded `jpeg`, a picture of `size` for the file at `destination`, with this
    // metadata and that size as its pixel dimensions. The bytes as they came when there is
    // none, or when it cannot be written into them (one "[metadata]" log line naming the
    // destination): the picture matters more than its metadata.
    std::vector<std::uint8_t> carriedInto(std::vector<std::uint8_t> jpeg, cv::Size size,
                                          const std::string& destination) const;

private:
    struct Data;
    std::shared_ptr<const Data> data_;
};
