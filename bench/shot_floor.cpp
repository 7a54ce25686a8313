#include "shot_floor.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "clock.h"
#include "ptp/ptp_codes.h"
#include "ptp/ptp_session.h"
#include "ptp/ptp_transport.h"

namespace shotfloor {

using namespace tethra;

simcam::Bytes twelveMegapixelJpeg() {
    cv::Mat picture(3000, 4000, CV_8UC3);
    cv::randu(picture, cv::Scalar::all(0), cv::Scalar::all(255));
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.2);
    std::vector<std::uint8_t> jpeg;
    cv::imencode(".jpg", picture, jpeg, {cv::IMWRITE_JPEG_QUALITY, 92});
    return jpeg;
}

double secondsOfReadInto(const std::shared_ptr<const simcam::Bytes>& bytes, const std::string& path) {
    auto camera = std::make_shared<simcam::SimCamera>(simcam::SimPersonality::Fujifilm(), SteadyClock());
    simcam::SimObject object;
    object.filename = u"BARE.JPG";
    object.bytes = bytes;
    const std::uint32_t handle = camera->addObject(object);
    auto endpoints = camera->endpoints();
    PtpTransport transport(*endpoints, SteadyClock());
    transport.openSession(CameraVendor::Fujifilm);
    PtpSession session(&transport, [](const std::string&) {});
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::uint64_t written = 0;
    session.ExecuteReadToFile(ptp::kGetObject, {handle}, fd, written);
    ::close(fd);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double secondsOfBareRead(const std::shared_ptr<const simcam::Bytes>& bytes, const std::string& path) {
    const double elapsed = secondsOfReadInto(bytes, path);
    ::unlink(path.c_str());
    return elapsed;
}

}  // namespace shotfloor
