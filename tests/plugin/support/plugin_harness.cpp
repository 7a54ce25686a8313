#include "plugin_harness.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "patience.h"

namespace tethra::testing {
namespace {

constexpr const char* kMethodChannel = "caprivo/camera";
constexpr const char* kEventChannel = "caprivo/camera/events";

channels::MethodReply decodeReply(const channels::Bytes& bytes) {
    if (bytes.empty()) return {};
    auto reply = channels::codec::decodeEnvelope(bytes);
    if (!reply) throw std::runtime_error("undecodable reply");
    return *reply;
}

}  // namespace

PluginHarness::PluginHarness(PluginDevices devices) : hub_(ui_.poster()) {
    hub_.appEnd().setMessageHandler(kEventChannel, [this](const channels::Bytes& message, channels::BinaryReply) {
        if (message.empty()) return;  // end of stream
        const auto envelope = channels::codec::decodeEnvelope(message);
        const auto* event = envelope ? envelope->value.as<channels::EncodableMap>() : nullptr;
        if (!event) {
            ADD_FAILURE() << "an event that is not a map";
            return;
        }
        const std::lock_guard lock(eventsMutex_);
        events_.push_back(*event);
        eventsChanged_.notify_all();
    });
    ui_.runAndWait([&] {
        registrar_ = std::make_unique<channels::PluginRegistrar>(hub_.nativeEnd(), ui_.poster());
        plugin_ = &TethraPlugin::RegisterWithRegistrar(*registrar_, std::move(devices));
    });
}

PluginHarness::~PluginHarness() {
    destroyPlugin();
    ui_.stop();
}

std::future<channels::MethodReply> PluginHarness::callAsync(const std::string& method,
                                                            channels::EncodableValue arguments) {
    auto promise = std::make_shared<std::promise<channels::MethodReply>>();
    auto reply = promise->get_future();
    hub_.appEnd().send(kMethodChannel, channels::codec::encodeMethodCall({method, std::move(arguments)}),
                       [promise](const channels::Bytes& bytes) { promise->set_value(decodeReply(bytes)); });
    return reply;
}

channels::MethodReply PluginHarness::call(const std::string& method, channels::EncodableValue arguments) {
    auto reply = callAsync(method, std::move(arguments));
    if (reply.wait_for(kPatience) != std::future_status::ready) throw std::runtime_error("no answer to " + method);
    return reply.get();
}

void PluginHarness::listen() { callEventChannel("listen"); }

void PluginHarness::cancel() { callEventChannel("cancel"); }

void PluginHarness::callEventChannel(const char* method) {
    std::promise<void> answered;
    hub_.appEnd().send(kEventChannel, channels::codec::encodeMethodCall({method, {}}),
                       [&answered](const channels::Bytes&) { answered.set_value(); });
    answered.get_future().wait();
}

Events PluginHarness::events() {
    ui_.waitUntilIdle();
    const std::lock_guard lock(eventsMutex_);
    return events_;
}

Events PluginHarness::awaitEvents(const std::function<bool(const Events&)>& ready) {
    std::unique_lock lock(eventsMutex_);
    awaitOrThrow(
        eventsChanged_, lock, [&] { return ready(events_); }, "events");
    return events_;
}

void PluginHarness::clearEvents() {
    ui_.waitUntilIdle();
    const std::lock_guard lock(eventsMutex_);
    events_.clear();
}

void PluginHarness::destroyPlugin(const std::function<void(TethraPlugin&)>& justBefore) {
    ui_.runAndWait([&] {
        if (plugin_ && justBefore) justBefore(*plugin_);
        registrar_.reset();
    });
    plugin_ = nullptr;
}

std::string answerText(const channels::MethodReply& reply) {
    if (reply.kind != channels::MethodReply::Kind::success) throw std::runtime_error("not a success answer");
    if (reply.value.isNull()) return "";
    if (const auto* text = reply.value.as<std::string>()) return *text;
    throw std::runtime_error("an answer that is neither null nor a text");
}

Events ofType(const Events& events, const std::string& type) {
    Events matching;
    for (const auto& event : events) {
        if (field(event, "type") == type) matching.push_back(event);
    }
    return matching;
}

std::string field(const channels::EncodableMap& event, const std::string& key) {
    const auto* value = channels::findKey(event, key);
    const auto* text = value ? value->as<std::string>() : nullptr;
    return text ? *text : "";
}

std::vector<std::string> logLines(const Events& events) {
    std::vector<std::string> lines;
    for (const auto& event : ofType(events, "log")) lines.push_back(field(event, "message"));
    return lines;
}

}  // namespace tethra::testing
