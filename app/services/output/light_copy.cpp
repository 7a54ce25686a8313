#include "app/services/output/light_copy.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "app/engine/cv_io.h"
#include "app/engine/photo_metadata.h"
#include "app/support/name_hash.h"
#include "app/support/off_thread.h"

namespace fs = std::filesystem;

fs::path LightCopy::destFor(const fs::path& source, bool edited) {
    return fs::temp_directory_path() / "orvela-light" / name_hash::folderTag(source.parent_path()).toStdString() /
           nameFor(source, edited).toStdString();
}

QString LightCopy::nameFor(const fs::path& source, bool edited) {
    return QLatin1String(edited ? "e_" : "o_") + stemOf(source) + QStringLiteral(".jpg");
}

QString LightCopy::stemOf(const fs::path& source) {
    static const QRegularExpression marker(QStringLiteral("[-_ ]?(edited|edit)(\\s*\\(\\d+\\))?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return QString::fromStdString(source.stem().string()).remove(marker).toLower();
}

QCoro::Task<std::optional<fs::path>> LightCopy::make(fs::path source, fs::path destination) {
    auto written = offThread([source = std::move(source), destination = std::move(destination)] {
        return _write(source, destination);
    });
    co_return co_await written;
}

std::optional<fs::path> LightCopy::_write(const fs::path& source, const fs::path& destination) {
    try {
        fs::create_directories(destination.parent_path());
        // Half size is plenty for most photos; a small one is read whole so it is shrunk once.
        cv::Mat image = engine::readImage(source.string(), cv::IMREAD_REDUCED_COLOR_2);
        if (!image.empty() && std::max(image.cols, image.rows) < kLongestSide)
            image = engine::readImage(source.string(), cv::IMREAD_COLOR);
        if (image.empty()) throw std::runtime_error("Unsupported or unreadable image");
        const double scale = double(kLongestSide) / std::max(image.cols, image.rows);
        if (scale < 1) {
            cv::Mat smaller;
            cv::resize(image, smaller,
                       cv::Size(int(std::lround(image.cols * scale)), int(std::lround(image.rows * scale))), 0, 0,
                       cv::INTER_AREA);
            image = smaller;
        }
        if (!engine::writeImage(destination.string(), image, {cv::IMWRITE_JPEG_QUALITY, kQuality},
                                PhotoMetadata::read(source.string())))
            throw std::runtime_error("Could not write " + destination.string());
        std::error_code error;
        if (!fs::exists(destination, error)) throw std::runtime_error("Could not write " + destination.string());
        return destination;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[light] ") + QString::fromStdString(source.string()) +
                                  QStringLiteral(": ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}
