/*
 * Answers GET and POST requests on a loopback port from a map of paths to prepared answers, and
 * logs what arrived. The constructor seeds the map, installs one handler for both methods, binds
 * the port and only then starts the server's thread. The handler logs the request and copies its
 * answer out under the mutex, then waits and writes without it, so a test can change answers while
 * a response is in flight. The destructor wakes waiting handlers before it stops the server.
 */
#include "fake_maker.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>
#include <strings.h>

#include "tools/http_fake/serve_in_background.h"

namespace fakemaker {
namespace {

constexpr const char* kManifest = "/version.json";
constexpr const char* kEvents = "/api/track/events";

}  // namespace

std::optional<std::string> Request::header(const std::string& name) const {
    // With a repeated header the first one recorded wins. A header sent empty gives an empty
    // string, not nullopt.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return std::nullopt;
}

FakeMaker::FakeMaker() : FakeMaker(Options{}) {}

FakeMaker::FakeMaker(Options options) : options_(std::move(options)) {
    if (options_.certificate.empty())
        server_ = std::make_unique<httplib::Server>();
    else
        server_ = std::make_unique<httplib::SSLServer>(options_.certificate.c_str(), options_.key.c_str());
    // An SSLServer that could not load its certificate or key reports itself invalid. Throwing
    // here comes before the thread exists, so there is nothing to join.
    if (!server_->is_valid()) throw std::runtime_error("the fake maker cannot serve with its certificate");
    answers_[kManifest] = Answer{.status = 404, .body = "{}"};
    answers_[kEvents] = Answer{.status = 200, .body = "{\"ok\":true}"};
    const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        _handle(request, response);
    };
    // A client that keeps its connection open would otherwise hold the server's stop for
    // httplib's 5 s.
    server_->set_keep_alive_timeout(1);
    // The pattern takes every path, and the answers are not keyed by method: a POST to a file's
    // path gets the same answer as a GET.
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake maker found no free port");
    thread_ = http_fake::serveInBackground(*server_);
}

FakeMaker::~FakeMaker() {
    {
        // Set under the mutex, so that a handler between testing the flag and falling asleep
        // cannot miss the wake-up.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
    thread_.join();
}

std::string FakeMaker::origin() const {
    return (options_.certificate.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_);
}

// Takes no lock itself: setFile() does, and the mutex is not recursive.
void FakeMaker::setManifest(Answer answer) { setFile(kManifest, std::move(answer)); }

void FakeMaker::setEvents(Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_[kEvents] = std::move(answer);
}

void FakeMaker::setFile(const std::string& path, Answer answer) {
    const std::lock_guard lock(mutex_);
    answers_[path] = std::move(answer);
}

std::vector<Request> FakeMaker::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<Request> FakeMaker::requests(const std::string& path) const {
    std::vector<Request> matching;
    // The loop walks a copy of the log, so moving out of it leaves the log whole. `target`
    // includes the query, so `path` must too.
    for (Request& request : requests())
        if (request.target == path) matching.push_back(std::move(request));
    return matching;
}

void FakeMaker::clearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

void FakeMaker::_wait(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, time, [this] { return stopping_; });
}

void FakeMaker::_handle(const httplib::Request& request, httplib::Response& response) {
    Request recorded{request.method, request.target, {}, request.body};
    for (const auto& [name, value] : request.headers)
        // httplib adds these of its own for the handler; they were not sent.
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            recorded.headers.emplace_back(name, value);
    std::optional<Answer> found;
    {
        const std::lock_guard lock(mutex_);
        // Logged before any delay and for unknown paths too, so a test can see a request that is
        // still unanswered. The lookup uses the path without its query.
        requests_.push_back(std::move(recorded));
        if (const auto at = answers_.find(request.path); at != answers_.end()) found = at->second;
    }
    if (!found) {
        response.status = 404;
        response.set_content("{}", "application/json");
        return;
    }
    // Shared, because httplib calls the provider after this method has returned.
    const auto answer = std::make_shared<const Answer>(std::move(*found));
    _wait(answer->beforeHeaders);
    response.status = answer->status;
    // A provider rather than the whole body, so that the gaps and the cut fall inside it
    // and nothing is compressed.
    const auto provide = [this, answer](std::size_t offset, httplib::DataSink& sink) {
        const std::string& body = answer->body;
        // Returning false makes httplib give up the body and close. With `cutAfter` 100, `piece`
        // 64 and a body of 300 bytes, the calls write 64, then 36, then stop at offset 100.
        if (answer->cutAfter && offset >= *answer->cutAfter) return false;
        if (offset > 0) _wait(answer->gap);
        std::size_t count = std::min(answer->piece, body.size() - offset);
        if (answer->cutAfter) count = std::min(count, *answer->cutAfter - offset);
        if (count > 0 && !sink.write(body.data() + offset, count)) return false;
        // A chunked body has no length to count down, so its end must be announced.
        if (offset + count >= body.size() && !answer->withLength) sink.done();
        return true;
    };
    // An empty body skips the provider, so `gap` and `cutAfter` have no effect on it.
    if (answer->body.empty()) {
        response.set_content("", answer->contentType);
    } else if (answer->withLength) {
        response.set_content_provider(answer->body.size(), answer->contentType,
                                      [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          return provide(offset, sink);
                                      });
    } else {
        response.set_chunked_content_provider(answer->contentType, provide);
    }
}

}  // namespace fakemaker
