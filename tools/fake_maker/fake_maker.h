#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// The maker's servers of our own on 127.0.0.1 (any free port), over plain HTTP or TLS, for the
// tests of the update check and usage reporting: "/version.json" as the test sets it, packages
// at any path (with or without a length, late, with gaps, cut off), "/api/track/events"
// (answering late, with a status, or closing), every request recorded as it arrived.
// Thread-safe: the server answers on threads of its own.
namespace fakemaker {

struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the header `name` (any case), when sent.
    std::optional<std::string> header(const std::string& name) const;
};

// One answer and how it is delivered.
struct Answer {
    int status = 200;
    std::string body = {};
    std::string contentType = "application/json";
    // Send "Content-Length"; without it the body is chunked.
    bool withLength = true;
    std::chrono::milliseconds beforeHeaders{0};
    // Between two pieces of the body.
    std::chrono::milliseconds gap{0};
    std::size_t piece = 64 * 1024;
    // The connection closes after this many bytes of the body.
    std::optional<std::size_t> cutAfter = std::nullopt;
};

class FakeMaker {
public:
    struct Options {
        // Serve TLS with this certificate and key (PEM files); plain HTTP when empty.
        std::string certificate;
        std::string key;
    };

    // "/version.json" answers 404 until set; the events endpoint answers 200.
    FakeMaker();
    explicit FakeMaker(Options options);
    ~FakeMaker();
    FakeMaker(const FakeMaker&) = delete;
    FakeMaker& operator=(const FakeMaker&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string origin() const;

    void setManifest(Answer answer);
    // Serves `answer` for GET `path`.
    void setFile(const std::string& path, Answer answer);
    void setEvents(Answer answer);

    std::vector<Request> requests() const;
    // The requests to `path` only.
    std::vector<Request> requests(const std::string& path) const;
    void clearRequests();

private:
    void _handle(const httplib::Request& request, httplib::Response& response);
    // Sleeps `time`, less when the server stops.
    void _wait(std::chrono::milliseconds time);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<Request> requests_;
    std::map<std::string, Answer> answers_;
};

}  // namespace fakemaker
