#pragma once

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "channels/binary_messenger.h"
#include "channels/plugin_registrar.h"
#include "channels/standard_codec.h"
#include "tethra_plugin.h"
#include "ui_task_loop.h"

namespace tethra::testing {

using Events = std::vector<channels::EncodableMap>;

// The plug-in registered on a channel hub whose UI thread is a std::thread, and the
// application's end of its two channels: method calls with decoded replies, and the
// events received while listening.
class PluginHarness {
public:
    explicit PluginHarness(PluginDevices devices);
    ~PluginHarness();

    TethraPlugin& plugin() { return *plugin_; }
    const testsupport::UiTaskLoop& ui() const { return ui_; }

    std::future<channels::MethodReply> callAsync(const std::string& method, channels::EncodableValue arguments = {});
    channels::MethodReply call(const std::string& method, channels::EncodableValue arguments = {});
    void listen();
    void cancel();

    // Every event received so far, in order of arrival, once the UI thread is idle.
    Events events();
    // Until the events received satisfy `ready`; then all of them.
    Events awaitEvents(const std::function<bool(const Events&)>& ready);
    // Forgets the events received so far, once the UI thread is idle.
    void clearEvents();
    // Destroys the registrar and with it the plug-in, on the UI thread, in the same task
    // as `justBefore`.
    void destroyPlugin(const std::function<void(TethraPlugin&)>& justBefore = {});

private:
    // Sends "listen" or "cancel" and waits for its answer.
    void callEventChannel(const char* method);

    testsupport::UiTaskLoop ui_;
    channels::MessageHub hub_;
    std::unique_ptr<channels::PluginRegistrar> registrar_;
    TethraPlugin* plugin_ = nullptr;
    std::mutex eventsMutex_;
    std::condition_variable eventsChanged_;
    Events events_;
};

// The text a method answered, or "" for null; throws for any other answer.
std::string answerText(const channels::MethodReply& reply);
// The events of one "type".
Events ofType(const Events& events, const std::string& type);
// A text field of an event, "" when absent.
std::string field(const channels::EncodableMap& event, const std::string& key);
// The "message" of every "log" event.
std::vector<std::string> logLines(const Events& events);

}  // namespace tethra::testing
