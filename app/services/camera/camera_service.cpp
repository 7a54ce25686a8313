#include "app/services/camera/camera_service.h"

#include <QMetaObject>
#include <QtGlobal>
#include <array>
#include <stdexcept>
#include <qcoro/qcorofuture.h>
#include <string_view>
#include <utility>

#include "app/l10n/tr.h"
#include "app/models/enum_names.h"
#include "platform/log_file.h"

namespace {

constexpr std::array<std::string_view, 5> kStatusNames = {"unsupported", "waiting", "connecting", "ready", "failed"};

using channels::EncodableMap;
using channels::EncodableValue;

std::optional<QString> textField(const EncodableMap& event, std::string_view key) {
    const EncodableValue* value = channels::findKey(event, key);
    const auto* text = value ? value->as<std::string>() : nullptr;
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

std::optional<bool> boolField(const EncodableMap& event, std::string_view key) {
    const EncodableValue* value = channels::findKey(event, key);
    const auto* flag = value ? value->as<bool>() : nullptr;
    if (!flag) return std::nullopt;
    return *flag;
}

const channels::Bytes* jpegField(const EncodableMap& event) {
    const EncodableValue* value = channels::findKey(event, "jpeg");
    return value ? value->as<channels::Bytes>() : nullptr;
}

QByteArray toByteArray(const channels::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The plug-in answers null for success and a text for failure.
std::optional<QString> errorOf(const EncodableValue& answer) {
    const auto* text = answer.as<std::string>();
    if (!text) return std::nullopt;
    return QString::fromStdString(*text);
}

// What a failure inside the channel says: its message, or its code when it has none.
QString textOf(const PlatformException& failure) {
    return QString::fromStdString(failure.message().empty() ? failure.code() : failure.message());
}

// A value of an input entry as text, whatever its type.
QString textForm(const EncodableValue* value) {
    if (!value || value->isNull()) return QStringLiteral("null");
    if (const auto* text = value->as<std::string>()) return QString::fromStdString(*text);
    if (const auto* flag = value->as<bool>()) return *flag ? QStringLiteral("true") : QStringLiteral("false");
    if (value->isInteger()) return QString::number(value->integerValue());
    if (const auto* real = value->as<double>()) return QString::number(*real);
    return {};
}

EncodableValue destinationArguments(const QString& folder) {
    return EncodableMap{{"destination", folder.toStdString()}};
}

}  // namespace

CameraService::CameraService(channels::BinaryMessenger& messenger, std::unique_ptr<SingleShotScheduler> firstFrameTimer,
                             QObject* parent)
    : QObject(parent),
      methods_(messenger, "caprivo/camera"),
      events_(messenger, "caprivo/camera/events"),
      firstFrameTimer_(std::move(firstFrameTimer)) {
    connect(&events_, &EventChannelClient::eventArrived, this, &CameraService::onEvent);
    connect(&events_, &EventChannelClient::errorArrived, this, [this](const PlatformException& failure) {
        addLogLine(QStringLiteral("Camera bridge error: ") + textOf(failure));
    });
    subscribe();
}

QCoro::Task<> CameraService::subscribe() {
    try {
        auto listening = events_.listen();
        co_await listening;
    } catch (const std::exception& failure) {
        // Without a plug-in the service still works: every call then answers as unsupported.
        qWarning("Cannot listen to the camera's events: %s", failure.what());
    }
}

bool CameraService::liveViewPossible() const {
    return !(supportsLiveView_ == false && hdmiInput_ == QLatin1String("off"));
}

void CameraService::setHdmiInput(const QString& choice) {
    if (choice == hdmiInput_) return;
    hdmiInput_ = choice;
    emit changed();
}

QCoro::Task<> CameraService::start(QString folder) {
    auto call = methods_.invoke("start", destinationArguments(folder));
    const EncodableValue answer = co_await call;
    // The camera search itself could not begin: that is no success.
    if (const auto error = errorOf(answer)) throw std::runtime_error(error->toStdString());
}

QCoro::Task<> CameraService::setDestination(QString folder) {
    auto call = methods_.invoke("setDestination", destinationArguments(folder));
    co_await call;
}

QCoro::Task<std::optional<QString>> CameraService::capture() {
    try {
        auto call = methods_.invoke("capture");
        const EncodableValue answer = co_await call;
        co_return errorOf(answer);
    } catch (const PlatformException& failure) {
        co_return textOf(failure);
    } catch (const MissingPluginException&) {
        co_return l10n::tr(QStringLiteral("Remote capture is not supported on Linux"));
    }
}

QCoro::Task<std::optional<QString>> CameraService::startLiveView(bool usb) {
    if (liveViewOn_) co_return std::nullopt;
    const std::weak_ptr<const bool> alive = alive_;
    const std::uint64_t generation = ++liveViewGeneration_;
    // A start still waiting for its card's first picture is stale now: it ends at once.
    completeFirstFrame(false);
    if (!usb) {
        auto hdmi = startHdmi(generation);
        const HdmiStart outcome = co_await hdmi;
        if (alive.expired() || outcome != HdmiStart::useUsb) co_return std::nullopt;
    }
    std::optional<QString> error;
    try {
        auto call = methods_.invoke("startLiveView");
        const EncodableValue answer = co_await call;
        error = errorOf(answer);
    } catch (const PlatformException& failure) {
        error = textOf(failure);
    } catch (const MissingPluginException&) {
        error = l10n::tr(QStringLiteral("Live view is not supported on Linux"));
    }
    // The service is gone, a stop since has switched the camera's live view off again, or a
    // later start owns it.
    if (alive.expired() || generation != liveViewGeneration_) co_return std::nullopt;
    if (error) {
        note(QStringLiteral("Live view: ") + *error);
    } else {
        liveViewOn_ = true;
        liveViewSource_ = LiveViewSource::usb;
        wantLiveView_ = true;
        emit changed();
    }
    co_return error;
}

QCoro::Task<CameraService::HdmiStart> CameraService::startHdmi(std::uint64_t generation) {
    if (hdmiInput_ == QLatin1String("off")) {
        setHdmiProblem(std::nullopt);
        co_return HdmiStart::useUsb;
    }
    // The plug-in answers from the UI loop, which may run on after the service is gone.
    const std::weak_ptr<const bool> alive = alive_;
    auto listing = videoInputs();
    const std::vector<VideoInput> inputs = co_await listing;
    if (alive.expired() || generation != liveViewGeneration_) co_return HdmiStart::superseded;
    const std::optional<VideoInput> input = pickHdmiInput(inputs, hdmiInput_);
    if (!input) {
        setHdmiProblem(std::nullopt);
        co_return HdmiStart::useUsb;
    }

    auto waiter = std::make_shared<QPromise<bool>>();
    waiter->start();
    firstFrameWaiter_ = waiter;
    std::optional<QString> error;
    try {
        auto call = methods_.invoke("startHdmi", EncodableMap{{"id", input->id.toStdString()}, {"aspect", aspect_}});
        const EncodableValue answer = co_await call;
        error = errorOf(answer);
    } catch (const PlatformException& failure) {
        error = textOf(failure);
    } catch (const MissingPluginException&) {
        error = l10n::tr(QStringLiteral("HDMI live view is not supported on Linux"));
    }
    // A stop meanwhile has ended the wait and stopped the card; a later start uses the card.
    if (alive.expired() || generation != liveViewGeneration_) co_return HdmiStart::superseded;

    HdmiProblem problem;
    if (!error) {
        auto wait = firstFrame(waiter);
        const bool pictureCame = co_await wait;
        if (generation != liveViewGeneration_) co_return HdmiStart::superseded;
        if (pictureCame) {
            liveViewOn_ = true;
            liveViewSource_ = LiveViewSource::hdmi;
            hdmiName_ = input->name;
            hdmiProblem_.reset();
            wantLiveView_ = true;
            addLogLine(QStringLiteral("Live view over HDMI: ") + input->name);
            co_return HdmiStart::running;
        }
        auto stopping = stopHdmi();
        co_await stopping;
        if (alive.expired() || generation != liveViewGeneration_) co_return HdmiStart::superseded;
        note(QStringLiteral("HDMI live view: no picture from ") + input->name +
             QStringLiteral(" (is the camera on, with HDMI output?). Using USB."));
        problem = {input->name, true, QStringLiteral("no picture")};
    } else {
        completeFirstFrame(false);
        note(QStringLiteral("HDMI live view (") + input->name + QStringLiteral("): ") + *error +
             QStringLiteral(". Using USB."));
        problem = {input->name, false, *error};
    }
    setHdmiProblem(problem);
    co_return HdmiStart::useUsb;
}

QCoro::Task<bool> CameraService::firstFrame(std::shared_ptr<QPromise<bool>> waiter) {
    if (waiter == firstFrameWaiter_) firstFrameTimer_->start(hdmiFirstFrameWait, [this] { completeFirstFrame(false); });
    // The waiter is held here as well, so a service destroyed meanwhile leaves it unfinished
    // and this coroutine suspended, instead of resuming it into a service that is gone.
    QFuture<bool> future = waiter->future();
    const bool pictureCame = co_await future;
    co_return pictureCame;
}

void CameraService::completeFirstFrame(bool pictureCame) {
    const auto waiter = std::exchange(firstFrameWaiter_, nullptr);
    if (!waiter) return;
    firstFrameTimer_->cancel();
    // The waiting start resumes later, from the event loop, not inside this call.
    waiter->addResult(pictureCame);
    waiter->finish();
}

QCoro::Task<> CameraService::stopHdmi() {
    try {
        auto call = methods_.invoke("stopHdmi");
        co_await call;
    } catch (const MissingPluginException&) {
    }
}

void CameraService::setHdmiProblem(std::optional<HdmiProblem> problem) {
    if (problem == hdmiProblem_) return;
    hdmiProblem_ = std::move(problem);
    emit changed();
}

QCoro::Task<> CameraService::stopLiveView() {
    wantLiveView_ = false;
    ++liveViewGeneration_;
    const std::optional<LiveViewSource> source = std::exchange(liveViewSource_, std::nullopt);
    hdmiName_.reset();
    // A capture card started for a live view still waiting for its first picture.
    const bool cardStarting = firstFrameWaiter_ != nullptr;
    completeFirstFrame(false);
    if (liveViewOn_) {
        liveViewOn_ = false;
        emit changed();
    }
    if (source == LiveViewSource::hdmi || cardStarting) {
        auto stopping = stopHdmi();
        co_await stopping;
    } else {
        auto call = methods_.invoke("stopLiveView");
        co_await call;
    }
}

QCoro::Task<std::vector<VideoInput>> CameraService::videoInputs() {
    EncodableValue answer;
    try {
        auto call = methods_.invoke("videoInputs");
        answer = co_await call;
    } catch (const PlatformException&) {
        co_return std::vector<VideoInput>();
    } catch (const MissingPluginException&) {
        co_return std::vector<VideoInput>();
    }
    std::vector<VideoInput> inputs;
    if (const auto* list = answer.as<channels::EncodableList>()) {
        for (const EncodableValue& element : *list) {
            const auto* entry = element.as<EncodableMap>();
            if (!entry) continue;
            inputs.push_back({textForm(channels::findKey(*entry, "id")), textForm(channels::findKey(*entry, "name"))});
        }
    }
    co_return inputs;
}

void CameraService::note(const QString& text) {
    addLogLine(text);
    platform::AppendLogLine(text.toStdString());
}

void CameraService::addLogLine(const QString& line) {
    log_.append(line);
    if (log_.size() > maxLogLines) log_.erase(log_.begin(), log_.end() - maxLogLines);
    emit changed();
}

void CameraService::onEvent(const EncodableValue& event) {
    const auto* map = event.as<EncodableMap>();
    if (!map) return;
    const std::optional<QString> type = textField(*map, "type");
    if (type == QLatin1String("status")) {
        onStatus(*map);
    } else if (type == QLatin1String("liveview")) {
        onLiveViewEvent(*map);
    } else if (type == QLatin1String("hdmi")) {
        onHdmiEvent(*map);
    } else if (type == QLatin1String("shot")) {
        if (const auto path = textField(*map, "path")) emit shots(*path);
    } else if (type == QLatin1String("log")) {
        if (const auto message = textField(*map, "message")) addLogLine(*message);
    }
}

void CameraService::onStatus(const EncodableMap& event) {
    const std::optional<QString> name = textField(event, "status");
    const std::optional<CameraStatus> status =
        name ? models::memberNamed<CameraStatus>(kStatusNames, name->toStdString()) : std::nullopt;
    if (!status) {
        qWarning("Ignored a camera status that is none of the known ones: %s",
                 qPrintable(name.value_or(QStringLiteral("(none)"))));
        return;
    }
    status_ = *status;
    cameraName_ = textField(event, "name");
    error_ = textField(event, "error");
    if (status_ == CameraStatus::ready) {
        if (const auto flag = boolField(event, "supportsLiveView")) supportsLiveView_ = flag;
        if (const auto flag = boolField(event, "canCapture")) canCapture_ = flag;
        if (wantLiveView_ && !liveViewOn_ && supportsLiveView_ == true) {
            addLogLine(QStringLiteral("Camera back: restarting live view"));
            QMetaObject::invokeMethod(this, [this] { startLiveView(); }, Qt::QueuedConnection);
        }
    } else {
        supportsLiveView_.reset();
        canCapture_.reset();
        // A capture card's live view does not need the USB camera.
        if (liveViewSource_ != LiveViewSource::hdmi) {
            liveViewOn_ = false;
            liveViewSource_.reset();
        }
    }
    emit changed();
}

void CameraService::onLiveViewEvent(const EncodableMap& event) {
    const bool usbRunning = liveViewOn_ && liveViewSource_ == LiveViewSource::usb;
    if (const auto* jpeg = jpegField(event)) {
        if (usbRunning) emit liveView(toByteArray(*jpeg));
        return;
    }
    // The plug-in has logged why it ended.
    if (boolField(event, "active") == false && usbRunning) {
        liveViewOn_ = false;
        liveViewSource_.reset();
        emit changed();
    }
}

void CameraService::onHdmiEvent(const EncodableMap& event) {
    const bool hdmiRunning = liveViewOn_ && liveViewSource_ == LiveViewSource::hdmi;
    if (const auto* jpeg = jpegField(event)) {
        completeFirstFrame(true);
        if (hdmiRunning) emit liveView(toByteArray(*jpeg));
        return;
    }
    if (boolField(event, "active") != false) return;
    completeFirstFrame(false);
    if (hdmiRunning) {
        addLogLine(QStringLiteral("HDMI live view ended: ") +
                   textField(event, "error").value_or(QStringLiteral("no picture")));
        liveViewOn_ = false;
        liveViewSource_.reset();
        hdmiName_.reset();
        emit changed();
    }
}
