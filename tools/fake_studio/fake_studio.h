#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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

// A studio server of our own on 127.0.0.1 (any free port), over plain HTTP or TLS, for the
// booth's tests: every endpoint of the studio server's kiosk interface, answered from its
// own state (orders by PIN, a phone shutter, frames with their PNGs, events, a Drive token
// and folders, the kiosk's account, a device link), every request recorded as it arrived,
// and faults per endpoint. Thread-safe: the server answers on threads of its own.
namespace fakestudio {

using Json = nlohmann::json;

struct Request {
    std::string method;
    // The request target as sent, percent-escapes and query included.
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body{};

    // The value of the header `name` (any case), when sent.
    std::optional<std::string> header(const std::string& name) const;
};

// How one endpoint misbehaves. With a status, that status and `body` replace the endpoint's
// own answer; the delays and drops apply to whatever is answered.
struct Fault {
    enum class Drop { none, beforeAnswer, midBody };

    int status = 0;
    std::string body{};
    std::string contentType = "application/json";
    // With a 3xx status: where it sends the client.
    std::string location{};
    // A body of this many bytes (a JSON object padded with blanks) in place of the answer's.
    std::size_t hugeBody = 0;
    std::chrono::milliseconds beforeHeaders{0};
    std::chrono::milliseconds beforeBody{0};
    std::chrono::milliseconds betweenBytes{0};
    Drop drop = Drop::none;
    // How many requests it affects; -1 for every one.
    int times = -1;
};

// An order the studio booked: what the lookup shows, and what the redeem gives. Its first
// redeem starts the shooting: the lookup then says "shooting" and a redeem answers again (a
// guest going on); once the finish call came the lookup says "finished" and a redeem is
// refused with 409.
struct Order {
    std::string pin;
    Json preview;
    // Holds "id".
    Json order;
};

class FakeStudio {
public:
    struct Options {
        // Serve TLS with this certificate and key (PEM files); plain HTTP when empty.
        std::string certificate;
        std::string key;
        // The kiosk key the signed endpoints accept.
        std::string kioskKey = "kiosk-7.3f9c2a";
    };

    // A booked order (PIN "246810", id "ord-1"), two frames with their PNGs and an account.
    FakeStudio();
    explicit FakeStudio(Options options);
    ~FakeStudio();
    FakeStudio(const FakeStudio&) = delete;
    FakeStudio& operator=(const FakeStudio&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string origin() const;
    // The API base a kiosk is given: origin() + "/api".
    std::string apiBase() const { return origin() + "/api"; }
    const std::string& kioskKey() const { return options_.kioskKey; }

    void addOrder(Order order);
    // The guest's phone presses the shutter of the order; a held shutter request answers.
    void press(const std::string& orderId);
    // The order takes no more presses.
    void closeShutter(const std::string& orderId);
    // Replaces the frames of GET /api/kiosk/frames.
    void setFrames(Json frames);
    // Serves `bytes` at `path` (GET, unsigned), such as a frame's picture.
    void serveFile(const std::string& path, std::string bytes, std::string contentType = "image/png");
    // Replaces the answer of GET /api/kiosk/me. POST /api/kiosk/themes/use writes its skin
    // into the account's "themeInUse" for its target ("kiosk", "guest" or "both"), from
    // classic in both places when the account holds no such object.
    void setAccount(Json account);
    Json account() const;
    // Polls of the device link that answer "pending" before the one that approves.
    void setPendingPolls(int polls);
    // The "interval" and "expiresAt" of the next device-link codes, as the server sends them
    // (any JSON value, left out when null); 2 and ten minutes from now unless set.
    void setLinkCode(Json interval, Json expiresAt);
    // The answer of GET /kiosk/drive-token: the token, its expiry in any of the server's time
    // forms (left out when null) and the Drive account; a fresh text token every request,
    // an hour's expiry and "drive@studio.example" unless set. A token text that is empty
    // leaves "accessToken" out.
    void setDriveToken(std::string token, Json expiresAt, std::string account);
    // The tokens given so far, in order.
    std::vector<std::string> driveTokens() const;
    // The order's Drive folders as the folders call answers them, such as after the studio
    // connected another Google account ({"folderId", "originalsId", ..., "account"}).
    void moveOrderFolders(const std::string& orderId, Json drive);
    // The order is gone: its calls answer 404 with the server's JSON error.
    void removeOrder(const std::string& orderId);
    // The key the approved device link gives; signed calls take it once a link was approved.
    static constexpr const char* linkedKioskKey = "kiosk-9.b41d07";

    // `endpoint` is the method and pattern as listed by endpoints(), such as
    // "POST /kiosk/orders/<id>/finish", or "*" for every request.
    void setFault(const std::string& endpoint, Fault fault);
    static std::vector<std::string> endpoints();

    std::vector<Request> requests() const;
    void clearRequests();
    // The PNG served for the built-in frame picture.
    static std::string framePng();

private:
    struct Route;
    struct Reply {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string location;
    };

    void _handle(const httplib::Request& request, httplib::Response& response);
    Reply _answer(const std::string& endpoint, const std::map<std::string, std::string>& query,
                  const std::vector<std::string>& ids, const Json& body);
    std::optional<Fault> _takeFault(const std::string& endpoint);
    bool _accepts(const std::string& kioskKey) const;
    void _send(const httplib::Request& request, httplib::Response& response, Reply reply, const Fault& fault);
    Reply _shutter(const std::string& orderId, const std::map<std::string, std::string>& query);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable pressed_;
    bool stopping_ = false;
    std::vector<Request> requests_;
    std::map<std::string, Fault> faults_;
    struct OrderState {
        Order booked;
        enum class Stage { booked, shooting, finished } stage = Stage::booked;
        long presses = 0;
        bool open = true;
    };
    std::vector<OrderState> orders_;
    Json frames_;
    Json account_;
    std::map<std::string, std::pair<std::string, std::string>> files_;
    int events_ = 0;
    int pendingPolls_ = 2;
    bool linked_ = false;
    Json linkInterval_ = 2;
    Json linkExpiry_;
    struct DriveToken {
        std::string token;
        Json expiresAt;
        std::string account;
    };
    std::optional<DriveToken> driveToken_;
    std::vector<std::string> driveTokens_;
};

}  // namespace fakestudio
