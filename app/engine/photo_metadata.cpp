#include "app/engine/photo_metadata.h"

#include <QDebug>
#include <QString>
#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <stdexcept>

#include "app/engine/cv_io.h"

namespace {

// A JPEG segment holds 65,533 bytes after its length; the Exif block's TIFF structure gets
// them less its "Exif\0\0" header (the bound exiv2 itself writes to).
constexpr std::size_t kJpegExifBytes = 65'527;

void log(const QString& line) { qDebug().noquote() << line; }

// exiv2's messages of the read or write that runs on this thread, so that a file's warnings
// reach the log as one line with the file's name rather than as loose lines.
class ExivMessages {
public:
    ExivMessages() : outer_(current) { current = this; }
    ~ExivMessages() { current = outer_; }
    ExivMessages(const ExivMessages&) = delete;
    ExivMessages& operator=(const ExivMessages&) = delete;

    void add(const std::string& message) {
        const QString text = QString::fromStdString(message).trimmed();
        if (text.isEmpty()) return;
        if (!text_.isEmpty()) text_ += QStringLiteral("; ");
        text_ += text;
    }
    // One line for the file, when anything was said.
    void logFor(const std::string& path) const {
        if (!text_.isEmpty()) log(QStringLiteral("[metadata] ") + QString::fromStdString(path) + QStringLiteral(": ") + text_);
    }

    static void handle(int, const char* message) {
        if (current)
            current->add(message);
        else
            log(QStringLiteral("[exiv2] ") + QString::fromUtf8(message).trimmed());
    }

private:
    static thread_local ExivMessages* current;
    ExivMessages* outer_;
    QString text_;
};

thread_local ExivMessages* ExivMessages::current = nullptr;

// The TIFF structure's size as exiv2 lays it out: a header, per directory a count and a link,
// per entry 12 bytes plus its value (word-aligned) when that does not fit in the entry.
std::size_t encodedSize(const Exiv2::ExifData& exif) {
    std::size_t bytes = 8;
    std::vector<int> directories;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::size_t size = std::size_t(datum.size());
        bytes += 12 + (size > 4 ? size + (size & 1) : 0);
        if (std::find(directories.begin(), directories.end(), int(datum.ifdId())) == directories.end())
            directories.push_back(int(datum.ifdId()));
    }
    return bytes + directories.size() * 6;
}

bool isMakerNote(const Exiv2::Exifdatum& datum) {
    return datum.key() == "Exif.Photo.MakerNote" || datum.groupName() == "MakerNote" ||
           Exiv2::ExifTags::isMakerGroup(datum.groupName());
}

// An ICC profile starts with its own length, big-endian; a profile that does not is damaged.
bool isProfile(const Exiv2::DataBuf& profile) {
    if (profile.size_ < 128) return false;
    const Exiv2::byte* p = profile.pData_;
    const std::uint32_t length = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return length == std::uint32_t(profile.size_);
}

}  // namespace

struct PhotoMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::vector<Exiv2::byte> icc;
};

void PhotoMetadata::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        static std::mutex xmpLock;
        Exiv2::XmpParser::initialize(
            [](void* lock, bool take) {
                auto* mutex = static_cast<std::mutex*>(lock);
                take ? mutex->lock() : mutex->unlock();
            },
            &xmpLock);
        Exiv2::LogMsg::setHandler(&ExivMessages::handle);
    });
}

PhotoMetadata PhotoMetadata::read(const std::string& path) {
    // Programs that never ran the start (tests, tools) read metadata too.
    initialize();
    ExivMessages messages;
    PhotoMetadata metadata;
    try {
        const auto bytes = engine::readFile(path);
        if (!bytes) throw std::runtime_error("the file cannot be read");
        const auto image = Exiv2::ImageFactory::open(bytes->data(), long(bytes->size()));
        image->readMetadata();

        auto data = std::make_shared<Data>();
        data->exif = image->exifData();
        data->byteOrder = image->byteOrder() == Exiv2::bigEndian ? Exiv2::bigEndian : Exiv2::littleEndian;
        data->iptc = image->iptcData();
        data->xmp = image->xmpData();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* profile = image->iccProfile();
            if (isProfile(*profile))
                data->icc.assign(profile->pData_, profile->pData_ + profile->size_);
            else
                messages.add("damaged ICC profile left out");
        }

        // The copies are written upright, and a thumbnail would show the photo as it was shot.
        if (!data->exif.empty()) {
            data->exif["Exif.Image.Orientation"] = std::uint16_t(1);
            Exiv2::ExifThumb(data->exif).erase();
            if (encodedSize(data->exif) > kJpegExifBytes) {
                for (auto datum = data->exif.begin(); datum != data->exif.end();)
                    datum = isMakerNote(*datum) ? data->exif.erase(datum) : std::next(datum);
                messages.add("Exif over 64 KiB, maker note left out");
            }
        }
        if (!data->xmp.empty()) data->xmp["Xmp.tiff.Orientation"] = std::string("1");

        if (data->exif.empty() && data->iptc.empty() && data->xmp.empty() && data->icc.empty())
            messages.add("no metadata to carry");
        else
            metadata.data_ = std::move(data);
    } catch (const std::exception& error) {
        messages.add(std::string(error.what()) + "; its copies carry no metadata");
    }
    messages.logFor(path);
    return metadata;
}

std::vector<std::uint8_t> PhotoMetadata::carriedInto(std::vector<std::uint8_t> jpeg, cv::Size size,
                                                    const std::string& destination) const {
    if (!data_) return jpeg;
    ExivMessages messages;
    std::vector<std::uint8_t> carried;
    try {
        const auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
        if (!data_->exif.empty()) {
            Exiv2::ExifData exif = data_->exif;
            exif["Exif.Photo.PixelXDimension"] = std::uint32_t(size.width);
            exif["Exif.Photo.PixelYDimension"] = std::uint32_t(size.height);
            image->setByteOrder(data_->byteOrder);
            image->setExifData(exif);
        }
        image->setIptcData(data_->iptc);
        image->setXmpData(data_->xmp);
        if (!data_->icc.empty()) {
            Exiv2::DataBuf profile(data_->icc.data(), long(data_->icc.size()));
            image->setIccProfile(profile, false);
        }
        // Into exiv2's own memory: its file write would rewrite the destination in place.
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) throw std::runtime_error("the written bytes cannot be read back");
        carried.resize(io.size());
        const long read = io.read(carried.data(), long(carried.size()));
        io.close();
        // Short bytes would be a cut picture: the bare one is written instead.
        if (read != long(carried.size())) {
            carried.clear();
            throw std::runtime_error("the written bytes cannot be read back");
        }
    } catch (const std::exception& error) {
        messages.add(std::string(error.what()) + ", written without metadata");
    }
    messages.logFor(destination);
    return carried.empty() ? jpeg : carried;
}
