/*
 * Plays a studio server on a loopback port, with its state in memory behind one mutex. _handle()
 * logs a request, finds a served file or an endpoint, takes a fault for it, and builds a reply
 * from the fault, the file, an error or _answer(); _send() then delivers it with the fault's
 * delays and drops. The text naming an endpoint ties the route table, the faults and the branches
 * of _answer() together. Shutter requests wait on a condition variable that press(),
 * closeShutter() and the destructor signal. The constructor fills the state before the server's
 * thread starts.
 */
#include "fake_studio.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <strings.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <stdexcept>

#include "tools/http_fake/serve_in_background.h"

namespace fakestudio {
namespace {

// `name` is matched by route(), keys the faults and selects the branch in _answer(), so a change
// to its text must be made in all three. `signedOnly` makes _handle() ask for an accepted kiosk
// key first.
struct Endpoint {
    const char* name;
    bool signedOnly;
};

// Every endpoint, as "METHOD pattern" under "/api"; <id> is one percent-encoded segment.
const Endpoint kEndpoints[] = {
    {"POST /kiosk/lookup", true},
    {"POST /kiosk/redeem", true},
    {"GET /kiosk/orders/<id>/shutter", true},
    {"POST /kiosk/orders/<id>/finish", true},
    {"POST /kiosk/orders/<id>/uploads", true},
    {"POST /kiosk/orders/<id>/folders", true},
    {"GET /kiosk/drive-token", true},
    {"GET /kiosk/frames", true},
    {"POST /kiosk/events", true},
    {"POST /kiosk/events/<id>/folders", true},
    {"POST /kiosk/events/<id>/stats", true},
    {"POST /kiosk/events/<id>/share", true},
    {"POST /kiosk/themes/use", true},
    {"GET /kiosk/me", true},
    {"POST /kiosk/signout", true},
    {"POST /device/link", false},
    {"POST /device/link/poll", false},
};
// One name for all served files, whatever their path, so a fault set on it strikes each of them.
// It stays out of the table because route() could not match it to a path.
constexpr const char* kFileEndpoint = "GET file";

// Keeps empty parts: "/kiosk/me" gives "", "kiosk" and "me", and an empty text gives one empty
// part. route() relies on this, since request and pattern both begin with a slash.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        // For the last part `end` is npos, and the count is then larger than what is left, which
        // substr() cuts to the end of the text.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// The `false` leaves "+" as it is instead of turning it into a blank.
std::string decoded(const std::string& text) { return httplib::detail::decode_url(text, false); }

// The endpoint `method` and `path` (below "/api") reach, with the ids of its <id> segments.
const Endpoint* route(const std::string& method, const std::string& path, std::vector<std::string>& ids) {
    // Split before decoding, so that an escaped slash stays inside its segment:
    // "/kiosk/orders/a%2Fb/finish" has the single id "a/b".
    const std::vector<std::string> segments = split(path, '/');
    for (const Endpoint& endpoint : kEndpoints) {
        const std::string name = endpoint.name;
        const std::size_t blank = name.find(' ');
        if (name.substr(0, blank) != method) continue;
        const std::vector<std::string> pattern = split(name.substr(blank + 1), '/');
        // The counts must be equal, so a trailing slash, which adds an empty segment, makes a path
        // unknown.
        if (pattern.size() != segments.size()) continue;
        // Collected apart from `ids`, so that a pattern that fails halfway leaves nothing behind
        // in the caller's list.
        std::vector<std::string> found;
        bool matches = true;
        for (std::size_t i = 0; i < pattern.size() && matches; ++i) {
            if (pattern[i] == "<id>")
                found.push_back(decoded(segments[i]));
            else
                matches = pattern[i] == segments[i];
        }
        if (!matches) continue;
        ids = std::move(found);
        return &endpoint;
    }
    return nullptr;
}

// Ports are stored in network byte order, hence ntohs(). Other address families give -1, which
// equals no real port.
int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// Closes the server's end of the connection between the two ports without an answer. The
// client of the tests lives in this process too, so both ends are told apart by their ports.
void dropConnection(int clientPort, int serverPort) {
    // Linux lists the descriptors the process has open here, named by their numbers. httplib does
    // not hand its socket to a handler, so it is searched for by its ports.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        // Fails for descriptors that are not sockets, such as plain files and pipes, which are
        // passed over.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        // Fails for a socket without a peer. That passes over the listening socket, which has the
        // server's port as well.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        // With client port 50000 and server port 8080, the server's end is local 8080 and peer
        // 50000, and the client's end is the reverse. The descriptor is shut down but not closed:
        // httplib still owns it and closes it later, and closing it here would free its number for
        // another use in between.
        if (portOf(local) == serverPort && portOf(peer) == clientPort) ::shutdown(fd, SHUT_RDWR);
    }
}

// The time `from` now in UTC, in whole seconds. The text has 20 characters, which the buffer holds
// with room to spare.
std::string isoIn(std::chrono::seconds from) {
    const auto when = std::chrono::system_clock::now() + from;
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    // The reentrant form, because handlers on several server threads can come through here at
    // once, and gmtime() shares one buffer.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Built as JSON rather than by joining strings, so that quotes in `text` are escaped.
std::string error(const std::string& text) { return Json{{"error", text}}.dump(); }

}  // namespace

std::optional<std::string> Request::header(const std::string& name) const {
    // The first match wins when a header was sent more than once.
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return std::nullopt;
}

FakeStudio::FakeStudio() : FakeStudio(Options{}) {}

FakeStudio::FakeStudio(Options options) : options_(std::move(options)) {
    if (options_.certificate.empty())
        server_ = std::make_unique<httplib::Server>();
    else
        server_ = std::make_unique<httplib::SSLServer>(options_.certificate.c_str(), options_.key.c_str());
    // Thrown before the thread starts, so a bad certificate or key shows up in the constructor and
    // not as failed connections later.
    if (!server_->is_valid()) throw std::runtime_error("the fake studio cannot serve with its certificate");

    // The lookup answers with `preview` and the redeem with `order`, so the two may differ, as
    // their end times do here. Calls that carry an id search the "id" in `order`. The times are
    // fixed when the server is built and do not move on with later requests.
    addOrder({.pin = "246810",
              .preview = {{"id", "ord-1"}, {"code", "HX-1024"}, {"status", "paid"}, {"customerName", "Nguyễn Thu Hà"},
                          {"people", 2}, {"packageName", "Couple 30"}, {"camera", "X-T5"}, {"minutes", 30},
                          {"picks", 10}, {"prints", 2}, {"total", 1250000}, {"endsAt", isoIn(std::chrono::hours(1))},
                          {"queueNo", 4}},
              .order = {{"id", "ord-1"}, {"code", "HX-1024"}, {"customerName", "Nguyễn Thu Hà"},
                        {"endsAt", isoIn(std::chrono::minutes(30))}, {"orderUrl", "https://studio.example/o/HX-1024"},
                        {"minutes", 30}, {"prints", 2},
                        {"drive",
                         {{"folderId", "fold-1"}, {"originalsId", "fold-1-orig"}, {"editedId", "fold-1-edit"},
                          {"videosId", "fold-1-video"}, {"previewId", nullptr}, {"account", "drive@studio.example"}}}}});
    serveFile("/frames/hearts.png", framePng());
    serveFile("/frames/stars.png", framePng());
    // The size and the slot repeat what framePng() draws: 60 by 90 with a hole of 40 by 30 at (10,
    // 10). One "imageUrl" begins with a slash and the other does not, so a client meets both
    // forms; the files themselves are served outside "/api".
    setFrames(Json::array({
        {{"id", "hearts"}, {"name", "Hearts"}, {"category", "Parties and events"}, {"width", 60}, {"height", 90},
         {"slots", Json::array({{{"x", 10}, {"y", 10}, {"w", 40}, {"h", 30}}})}, {"imageUrl", "/frames/hearts.png"}},
        {{"id", "stars"}, {"name", "Stars"}, {"category", "Holidays"}, {"width", 60}, {"height", 90},
         {"slots", Json::array({{{"x", 10}, {"y", 10}, {"w", 40}, {"h", 30}}})}, {"imageUrl", "frames/stars.png"}},
    }));
    setAccount({{"kiosk", {{"name", "Booth 1"}}},
                {"account", {{"email", "manager@studio.example"}, {"name", "Lan"}}},
                {"studio", {{"name", "Studio Hoa"}}},
                {"drive", {{"connected", true}, {"email", "drive@studio.example"}, {"ready", true}}},
                {"themeInUse", {{"kiosk", "classic"}, {"guest", "velmoor"}}}});

    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) { _handle(request, response); });
    server_->Post(".*", [this](const httplib::Request& request, httplib::Response& response) { _handle(request, response); });
    // Bound before the thread starts, so `port_` is final before a handler can run and needs no
    // lock afterwards.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake studio found no free port");
    thread_ = http_fake::serveInBackground(*server_);
}

FakeStudio::~FakeStudio() {
    {
        // The flag is part of the condition _shutter() waits for. Changing it under the mutex
        // keeps a handler that is about to wait from missing it, and without it a held shutter
        // request could delay the join for up to two minutes.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    pressed_.notify_all();
    server_->stop();
    thread_.join();
}

std::string FakeStudio::origin() const {
    return (options_.certificate.empty() ? "http://127.0.0.1:" : "https://127.0.0.1:") + std::to_string(port_);
}

void FakeStudio::addOrder(Order order) {
    const std::lock_guard lock(mutex_);
    // The order starts as booked, with no presses and its shutter open. PINs are not checked for
    // duplicates: the searches take the first match, so a second order with the same PIN stays
    // hidden behind the first.
    orders_.push_back({.booked = std::move(order)});
}

void FakeStudio::press(const std::string& orderId) {
    {
        const std::lock_guard lock(mutex_);
        for (OrderState& order : orders_)
            if (order.booked.order.value("id", "") == orderId) ++order.presses;
    }
    // Signalled after the mutex is released, so a woken handler can take it at once. All waiting
    // handlers wake, and those of other orders find their condition unchanged and go on waiting.
    pressed_.notify_all();
}

void FakeStudio::closeShutter(const std::string& orderId) {
    {
        const std::lock_guard lock(mutex_);
        // The count of presses stays, so the answer to a held request still reports it next to
        // "open": false.
        for (OrderState& order : orders_)
            if (order.booked.order.value("id", "") == orderId) order.open = false;
    }
    pressed_.notify_all();
}

void FakeStudio::setFrames(Json frames) {
    const std::lock_guard lock(mutex_);
    frames_ = std::move(frames);
}

void FakeStudio::setAccount(Json account) {
    const std::lock_guard lock(mutex_);
    account_ = std::move(account);
}

Json FakeStudio::account() const {
    const std::lock_guard lock(mutex_);
    return account_;
}

void FakeStudio::serveFile(const std::string& path, std::string bytes, std::string contentType) {
    const std::lock_guard lock(mutex_);
    // The path is compared as the request sent it, still escaped and without its query. Serving a
    // path again replaces the earlier file.
    files_[path] = {std::move(bytes), std::move(contentType)};
}

void FakeStudio::setPendingPolls(int polls) {
    const std::lock_guard lock(mutex_);
    // Each pending poll counts this down, so setting it to 0 lets the next poll approve.
    pendingPolls_ = polls;
}

void FakeStudio::setLinkCode(Json interval, Json expiresAt) {
    const std::lock_guard lock(mutex_);
    linkInterval_ = std::move(interval);
    linkExpiry_ = std::move(expiresAt);
}

void FakeStudio::setDriveToken(std::string token, Json expiresAt, std::string account) {
    const std::lock_guard lock(mutex_);
    // Stays in force for all later requests, in place of the numbered tokens made up in _answer().
    driveToken_ = DriveToken{std::move(token), std::move(expiresAt), std::move(account)};
}

std::vector<std::string> FakeStudio::driveTokens() const {
    const std::lock_guard lock(mutex_);
    return driveTokens_;
}

void FakeStudio::moveOrderFolders(const std::string& orderId, Json drive) {
    const std::lock_guard lock(mutex_);
    // Only "drive" is replaced. The folders call and a repeated redeem both read it, so both show
    // the new folders.
    for (OrderState& order : orders_)
        if (order.booked.order.value("id", "") == orderId) order.booked.order["drive"] = drive;
}

void FakeStudio::removeOrder(const std::string& orderId) {
    const std::lock_guard lock(mutex_);
    std::erase_if(orders_, [&](const OrderState& order) { return order.booked.order.value("id", "") == orderId; });
}

void FakeStudio::setFault(const std::string& endpoint, Fault fault) {
    const std::lock_guard lock(mutex_);
    // One fault per key: setting another replaces the first along with what was left of its count.
    faults_[endpoint] = std::move(fault);
}

// Lets a test run through all the names that setFault() can single out for known calls, the served
// files included.
std::vector<std::string> FakeStudio::endpoints() {
    std::vector<std::string> names;
    for (const Endpoint& endpoint : kEndpoints) names.emplace_back(endpoint.name);
    names.emplace_back(kFileEndpoint);
    return names;
}

std::vector<Request> FakeStudio::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void FakeStudio::clearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

std::string FakeStudio::framePng() {
    // cv::Mat takes rows before columns, so this is 60 wide and 90 high. The channels are blue,
    // green, red and alpha.
    cv::Mat frame(90, 60, CV_8UC4, cv::Scalar(40, 90, 200, 255));
    // Alpha 0 cuts the hole through which a photo placed behind the frame shows. cv::Rect takes x,
    // y, width and height.
    frame(cv::Rect(10, 10, 40, 30)).setTo(cv::Scalar(0, 0, 0, 0));
    std::vector<unsigned char> png;
    cv::imencode(".png", frame, png);
    return std::string(png.begin(), png.end());
}

bool FakeStudio::_accepts(const std::string& key) const {
    const std::lock_guard lock(mutex_);
    // Approving a device link adds the second key and leaves the first one valid. This takes the
    // mutex itself, so it must be called without it.
    return key == options_.kioskKey || (linked_ && key == linkedKioskKey);
}

std::optional<Fault> FakeStudio::_takeFault(const std::string& endpoint) {
    const std::lock_guard lock(mutex_);
    // A fault set for the endpoint goes before one for "*". One request uses up one fault at most,
    // so "*" is not counted down when the endpoint has its own.
    for (const std::string& key : {endpoint, std::string("*")}) {
        const auto it = faults_.find(key);
        if (it == faults_.end()) continue;
        // Copied first, because the entry may be erased on the next line.
        Fault fault = it->second;
        // With `times` 2 the first request leaves 1, and the second brings it to 0 and removes the
        // fault after using it. With -1 the first test fails, so nothing is counted and the fault
        // stays.
        if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
        return fault;
    }
    return std::nullopt;
}

void FakeStudio::_handle(const httplib::Request& request, httplib::Response& response) {
    Request recorded{.method = request.method, .target = request.target, .headers = {}, .body = request.body};
    // httplib adds these four names itself for the handler; leaving them out keeps the log to what
    // the client sent.
    for (const auto& [name, value] : request.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" && name != "LOCAL_PORT")
            recorded.headers.emplace_back(name, value);
    {
        const std::lock_guard lock(mutex_);
        // Logged before the routing and the faults, so refused, delayed and dropped requests are
        // in the log as well.
        requests_.push_back(recorded);
    }

    const std::size_t question = request.target.find('?');
    // Taken from the raw target and not from httplib's decoded path, because route() must see the
    // escapes to split the segments rightly.
    const std::string path = request.target.substr(0, question);
    std::map<std::string, std::string> query;
    if (question != std::string::npos)
        for (const std::string& pair : split(request.target.substr(question + 1), '&')) {
            const std::size_t equals = pair.find('=');
            // "after=3" stores "3" under "after", and a bare "after" stores an empty text. Name
            // and value are decoded after the split, so an escaped "&" or "=" stays part of them.
            // The last of several equal names wins.
            query[decoded(pair.substr(0, equals))] = equals == std::string::npos ? "" : decoded(pair.substr(equals + 1));
        }

    std::optional<std::pair<std::string, std::string>> file;
    {
        const std::lock_guard lock(mutex_);
        const auto it = files_.find(path);
        // Copied out, so the lock is not held while the file is sent. A file is looked for before
        // the endpoints, so one served at an endpoint's path hides that endpoint for GET.
        if (request.method == "GET" && it != files_.end()) file = it->second;
    }
    std::vector<std::string> ids;
    const Endpoint* endpoint = nullptr;
    // Cuts off "/api" but keeps the slash after it: "/api/kiosk/me" becomes "/kiosk/me", the form
    // the table uses.
    if (!file && path.rfind("/api/", 0) == 0) endpoint = route(request.method, path.substr(4), ids);
    const std::string name = file ? kFileEndpoint : endpoint ? endpoint->name : "unknown";

    // Taken before the key is checked, so a request that ends in 401 or 404 uses up one of the
    // fault's times too. Without a fault the default stands in, which has no status, delay or
    // drop.
    const Fault fault = _takeFault(name).value_or(Fault{});
    Reply reply;
    // A fault with a status goes first and keeps _answer() from running, so the state stays as it
    // was. A fault without one lets the endpoint do its work and touches only the delivery: a
    // finish call dropped before its answer has still finished the order.
    if (fault.status != 0)
        reply = {.status = fault.status, .body = fault.body, .contentType = fault.contentType, .location = fault.location};
    else if (file)
        reply = {.status = 200, .body = file->first, .contentType = file->second, .location = {}};
    else if (!endpoint)
        reply = {.status = 404, .body = error("No such endpoint."), .contentType = "application/json", .location = {}};
    else if (endpoint->signedOnly && !_accepts(request.get_header_value("X-Kiosk-Key")))
        reply = {.status = 401, .body = error("This kiosk is not signed in."), .contentType = "application/json", .location = {}};
    else
        reply = _answer(name, query, ids, Json::parse(request.body, nullptr, false));
    // Called without the mutex, so a fault's delay holds up its own request and not the others.
    _send(request, response, std::move(reply), fault);
}

FakeStudio::Reply FakeStudio::_answer(const std::string& endpoint, const std::map<std::string, std::string>& query,
                                      const std::vector<std::string>& ids, const Json& body) {
    const auto ok = [](Json answer) { return Reply{.status = 200, .body = answer.dump(), .contentType = "application/json", .location = {}}; };
    const auto refused = [](int status, const std::string& text) {
        return Reply{.status = status, .body = error(text), .contentType = "application/json", .location = {}};
    };
    // A body that is empty or not JSON arrives as a discarded value, because the parser was told
    // not to throw. It is no object, so fields read from it take their defaults.
    const std::string pin = body.is_object() ? body.value("pin", "") : "";
    const std::string id = ids.empty() ? "" : ids.front();

    // Must come before the lock below: _shutter() locks the same mutex, which is not recursive,
    // and gives it up while it waits.
    if (endpoint == "GET /kiosk/orders/<id>/shutter") return _shutter(id, query);

    // Held to the end, so that checking and changing an order is one step for two requests at
    // once, and the iterators found below stay valid.
    const std::lock_guard lock(mutex_);
    const auto byPin = std::find_if(orders_.begin(), orders_.end(), [&](const OrderState& o) { return o.booked.pin == pin; });
    const auto byId = std::find_if(orders_.begin(), orders_.end(),
                                   [&](const OrderState& o) { return o.booked.order.value("id", "") == id; });
    if (endpoint == "POST /kiosk/lookup") {
        if (byPin == orders_.end()) return refused(404, "No order has this PIN.");
        // A copy, so that the stored preview keeps its own "status" for a lookup of an order still
        // booked.
        Json preview = byPin->booked.preview;
        if (byPin->stage != OrderState::Stage::booked)
            preview["status"] = byPin->stage == OrderState::Stage::shooting ? "shooting" : "finished";
        return ok({{"order", preview}});
    }
    if (endpoint == "POST /kiosk/redeem") {
        if (byPin == orders_.end()) return refused(404, "No order has this PIN.");
        // Only a finished order is refused. One in shooting passes through and gets the same
        // answer again.
        if (byPin->stage == OrderState::Stage::finished) return refused(409, "This PIN was already used.");
        byPin->stage = OrderState::Stage::shooting;
        return ok({{"order", byPin->booked.order}, {"warnMinutes", 3}, {"qrSeconds", 90}});
    }
    // True for names that begin with this prefix, which puts the check for a known order in one
    // place for finish, uploads and folders. Uploads change nothing and fall through to the plain
    // ok.
    if (endpoint.rfind("POST /kiosk/orders/<id>/", 0) == 0) {
        if (byId == orders_.end()) return refused(404, "No such order.");
        if (endpoint == "POST /kiosk/orders/<id>/finish") byId->stage = OrderState::Stage::finished;
        if (endpoint == "POST /kiosk/orders/<id>/folders") {
            // value() returns a copy, so the "orderId" added for the answer is not written into
            // the order. An order without "drive" starts from an empty object.
            Json folders = byId->booked.order.value("drive", Json::object());
            if (!folders.contains("orderId")) folders["orderId"] = id;
            return ok(folders);
        }
        return ok({{"ok", true}});
    }
    if (endpoint == "GET /kiosk/drive-token") {
        // The number comes from how many tokens were given before: the first request gets 1, the
        // next 2. Tokens set by a test count too, since they go into the same list.
        const DriveToken given = driveToken_.value_or(
            DriveToken{"ya29.fake-" + std::to_string(driveTokens_.size() + 1), isoIn(std::chrono::hours(1)),
                       "drive@studio.example"});
        Json answer = Json::object();
        if (!given.token.empty()) answer["accessToken"] = given.token;
        if (!given.expiresAt.is_null()) answer["expiresAt"] = given.expiresAt;
        answer["account"] = given.account;
        // Recorded even when the text is empty and left out of the answer, so the list has one
        // entry per request.
        driveTokens_.push_back(given.token);
        return ok(answer);
    }
    if (endpoint == "GET /kiosk/frames") return ok({{"frames", frames_}});
    // Derives the folder ids from the event's id, so "ev-1" gets "ev-1-folder" and "ev-1-orig".
    // The same event thus gets the same folders on each call without being stored.
    const auto event = [](const std::string& eventId, const std::string& name) {
        return Json{{"event", {{"id", eventId}, {"name", name}}},
                    {"drive",
                     {{"folderId", eventId + "-folder"}, {"originalsId", eventId + "-orig"}, {"editedId", nullptr},
                      {"printsId", eventId + "-prints"}, {"account", "drive@studio.example"}}}};
    };
    // Counted up before use, so the first event is "ev-1". Without a name in the body the event's
    // name is empty.
    if (endpoint == "POST /kiosk/events")
        return ok(event("ev-" + std::to_string(++events_), body.is_object() ? body.value("name", "") : ""));
    // The ids are not checked against created events: a folders call for "ev-9" is answered with
    // the name "Event ev-9" even if no such event was made.
    if (endpoint.rfind("POST /kiosk/events/<id>/", 0) == 0) {
        if (endpoint == "POST /kiosk/events/<id>/folders") return ok(event(id, "Event " + id));
        if (endpoint == "POST /kiosk/events/<id>/share") return ok({{"url", "https://studio.example/e/" + id}});
        return ok({{"ok", true}});
    }
    if (endpoint == "GET /kiosk/me") return ok(account_);
    if (endpoint == "POST /kiosk/themes/use") {
        const std::string target = body.is_object() ? body.value("target", "") : "";
        const std::string skin = body.is_object() ? body.value("id", "") : "";
        if (skin.empty() || (target != "kiosk" && target != "guest" && target != "both"))
            return refused(400, "Unknown look or place.");
        // Indexing adds a null "themeInUse" to an account that has none, which the next line then
        // replaces with an object.
        Json& inUse = account_["themeInUse"];
        if (!inUse.is_object()) inUse = {{"kiosk", "classic"}, {"guest", "classic"}};
        // Each place is written unless the target is the other one, so "both" passes both tests
        // while "kiosk" passes just this one.
        if (target != "guest") inUse["kiosk"] = skin;
        if (target != "kiosk") inUse["guest"] = skin;
        return ok({{"ok", true}});
    }
    if (endpoint == "POST /device/link") {
        Json code{{"deviceCode", "dev-1"}, {"userCode", "WXYZ-1234"}, {"verifyUrl", "https://studio.example/link"}};
        // Worked out at the time of the request unless a test set it, so a default code has its
        // full ten minutes. A null interval is left out of the answer.
        code["expiresAt"] = linkExpiry_.is_null() ? Json(isoIn(std::chrono::minutes(10))) : linkExpiry_;
        if (!linkInterval_.is_null()) code["interval"] = linkInterval_;
        return ok(code);
    }
    if (endpoint == "POST /device/link/poll") {
        if (!body.is_object() || body.value("deviceCode", "") != "dev-1") return refused(404, "No such device code.");
        // With the starting value of 2, two polls answer "pending" and the third approves. The
        // count then stays at 0, so further polls approve at once. A poll with a wrong device code
        // is refused above and is not counted.
        if (pendingPolls_ > 0) {
            --pendingPolls_;
            return ok({{"status", "pending"}});
        }
        // From here on _accepts() also takes the key handed out below.
        linked_ = true;
        return ok({{"status", "approved"},
                   {"kioskKey", linkedKioskKey},
                   {"kiosk", {{"name", "Booth 1"}}},
                   {"account", {{"email", "manager@studio.example"}, {"name", "Lan"}}}});
    }
    // Reached by the signout call, which has no branch of its own. It changes no state, so the
    // keys go on being accepted.
    return ok({{"ok", true}});
}

FakeStudio::Reply FakeStudio::_shutter(const std::string& orderId, const std::map<std::string, std::string>& query) {
    std::unique_lock lock(mutex_);
    // Searched again on each use instead of keeping a pointer: waiting gives up the mutex, and an
    // order added meanwhile may move the vector's elements.
    const auto order = [&]() -> OrderState* {
        for (OrderState& state : orders_)
            if (state.booked.order.value("id", "") == orderId) return &state;
        return nullptr;
    };
    if (!order()) return {.status = 404, .body = error("No such order."), .contentType = "application/json", .location = {}};
    const auto after = query.find("after");
    // Without "after" the present count is answered at once, which gives a client the number to
    // wait beyond.
    if (after != query.end()) {
        // With "after=3" the request is held until the fourth press. If that has already come, the
        // wait ends at once, so presses made between two requests are not lost. After two minutes
        // without a change the same count is answered again.
        const long beyond = std::stol(after->second);
        // Held until a press beyond `after`, the order closing or the server stopping.
        pressed_.wait_for(lock, std::chrono::minutes(2),
                          [&] { return stopping_ || order()->presses > beyond || !order()->open; });
    }
    // The mutex is held again after the wait, so the count and "open" in the answer belong to the
    // same moment.
    const OrderState& state = *order();
    return {.status = 200,
            .body = Json{{"n", state.presses}, {"open", state.open}}.dump(),
            .contentType = "application/json",
            .location = {}};
}

void FakeStudio::_send(const httplib::Request& request, httplib::Response& response, Reply reply, const Fault& fault) {
    std::this_thread::sleep_for(fault.beforeHeaders);
    if (fault.drop == Fault::Drop::beforeAnswer) {
        // Seen from the server, the remote port is the client's. The response is left unfilled,
        // because the connection can no longer carry it.
        dropConnection(request.remote_port, request.local_port);
        return;
    }
    response.status = reply.status;
    if (!reply.location.empty()) response.set_header("Location", reply.location);
    // Replaces the body whether it came from the endpoint or the fault. A size of 5 gives "{   }",
    // still a valid JSON object, so a client has to stop at the size and not at a parse error.
    if (fault.hugeBody > 0) {
        reply.body.assign(fault.hugeBody, ' ');
        reply.body.front() = '{';
        reply.body.back() = '}';
    }
    // The provider runs after this method has returned and `reply` is gone, so it shares ownership
    // of the body. It holds the fault by value for the same reason.
    const auto body = std::make_shared<const std::string>(std::move(reply.body));
    // With no bytes to send, the delays around the body and a drop in its middle do not apply.
    if (body->empty()) {
        response.set_content("", reply.contentType);
        return;
    }
    // Written by a provider rather than as a whole, so that the delays fall between the
    // headers and the body and between its bytes, and so that nothing is compressed.
    response.set_content_provider(
        body->size(), reply.contentType,
        [body, fault](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // The provider is called anew for each stretch of the body, so the delay is tied to
            // the first one.
            if (offset == 0) std::this_thread::sleep_for(fault.beforeBody);
            // For a body of 11 bytes this is 5: the headers promise 11, five are sent, and the
            // next call returns false, which ends the connection short of the promised length.
            const std::size_t half = body->size() / 2;
            if (fault.drop == Fault::Drop::midBody && offset >= half) return false;
            std::size_t count = std::min<std::size_t>(length, 64 * 1024);
            // One byte per call, each followed by the pause below: 10 bytes with a pause of 20 ms
            // take about 200 ms.
            if (fault.betweenBytes.count() > 0) count = 1;
            // Cannot go below zero, since an offset at or past the half has returned above.
            if (fault.drop == Fault::Drop::midBody) count = std::min(count, half - offset);
            if (!sink.write(body->data() + offset, count)) return false;
            std::this_thread::sleep_for(fault.betweenBytes);
            return true;
        });
}

}  // namespace fakestudio
