#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fake_drive {

inline constexpr std::size_t kChunk = 256 * 1024;

// A file or folder as the fake keeps it.
struct File {
    std::string id;
    std::string name;
    std::string mimeType;
    std::vector<std::string> parents{};
    bool trashed = false;
    std::string content{};
    int versions = 1;
};

struct Permission {
    std::string id;
    std::string type;
    std::string role;
};

// One request as received.
struct Logged {
    std::string method;
    std::string path;  // without the query
    std::string query;
    std::string contentRange;
    std::size_t bodySize = 0;
};

// What a fault does to a request it matches.
struct Fault {
    std::string method;      // empty: any
    std::string pathPrefix;  // the request's path begins with it
    int times = 1;           // how many matching requests it takes
    int status = 0;          // answer this status with `body` and `headers` instead
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};
    std::optional<std::size_t> dropAfter{};  // an upload PUT with bytes: take this many, then break off
    // An upload PUT with bytes: of what arrived, Drive holds only this many. After a drop any
    // amount (by default only whole 256 KiB blocks); for a whole chunk "received less than
    // sent", a 308 whose Range ends short of the chunk.
    std::optional<std::size_t> keep{};
    std::chrono::milliseconds delay{0};    // wait before handling
    bool hold = false;  // wait until release() before handling (an upload PUT with bytes: before answering)
};

// Drive's error bodies for the usual refusals.
std::string errorBody(int code, const std::string& reason, const std::string& message);
Fault rateLimited(std::string method, std::string pathPrefix, int times = 1);
Fault quotaExceeded(std::string method, std::string pathPrefix, int times = 1);
Fault insufficientPermission(std::string method, std::string pathPrefix, int times = 1);

// Google Drive (REST v3, resumable uploads) and Google's OAuth endpoints on 127.0.0.1 at a
// free port, keeping their documented rules, with faults a test can inject. Thread-safe.
class FakeDrive {
public:
    struct Client {
        std::string id = "test-client";
        std::string secret = "test-secret";
    };

    FakeDrive();
    ~FakeDrive();
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    // "http://127.0.0.1:<port>".
    std::string base() const;
    int port() const { return port_; }
    const Client& client() const { return client_; }

    // --- accounts
    // A refresh token as a finished sign-in would have left it.
    std::string issueRefreshToken(const std::string& scope = "https://www.googleapis.com/auth/drive.file openid email");
    // An access token that Drive accepts (a borrowed account's).
    std::string issueAccessToken();
    // Every access token issued so far stops working (as at their expiry).
    void expireAccessTokens();
    void setEmail(std::optional<std::string> email);
    // The authorization page answers "access_denied" instead of a code.
    void denyAuthorization(bool deny);
    // "expires_in" of token answers; none leaves it out.
    void setExpiresIn(std::optional<int> seconds);
    int tokenRequests() const;
    int refreshRequests() const;
    std::vector<std::string> revoked() const;
    // Every token text the fake ever issued.
    std::vector<std::string> issuedTokens() const;

    // --- files
    std::string addFolder(const std::string& name, std::optional<std::string> parent = std::nullopt);
    void trash(const std::string& id);
    void erase(const std::string& id);
    // Files other than folders, in the order they were completed.
    std::vector<File> uploads() const;
    std::optional<File> file(const std::string& id) const;
    std::vector<File> folders() const;
    std::vector<Permission> permissionsOf(const std::string& id) const;
    // Every upload session stops working (404), as a week after its start.
    void expireSessions();

    // --- faults and the log
    void inject(Fault fault);
    // Drops the faults not yet used up: Drive answers normally again.
    void clearFaults();
    // Whether a held request waits for release().
    bool holding() const;
    void release();
    std::vector<Logged> requests() const;
    void clearLog();

private:
    struct Session;
    struct Grant;

    void route();
    // The fault to apply, or none; taken under the lock.
    std::optional<Fault> takeFault(const httplib::Request& request);
    // False when a fault answered the request.
    bool applyFault(const std::optional<Fault>& fault, httplib::Response& response);
    void holdIfAsked(const std::optional<Fault>& fault);
    bool authorized(const httplib::Request& request, httplib::Response& response);
    std::string newId(const char* prefix);

    void authorize(const httplib::Request& request, httplib::Response& response);
    void token(const httplib::Request& request, httplib::Response& response);
    void revoke(const httplib::Request& request, httplib::Response& response);
    void userinfo(const httplib::Request& request, httplib::Response& response);
    void listFiles(const httplib::Request& request, httplib::Response& response);
    void getFile(const httplib::Request& request, httplib::Response& response);
    void createFile(const httplib::Request& request, httplib::Response& response);
    void updateFile(const httplib::Request& request, httplib::Response& response);
    void listPermissions(const httplib::Request& request, httplib::Response& response);
    void createPermission(const httplib::Request& request, httplib::Response& response);
    void deletePermission(const httplib::Request& request, httplib::Response& response);
    void startUpload(const httplib::Request& request, httplib::Response& response, std::optional<std::string> fileId);
    void answerSession(Session& session, httplib::Response& response);

    Client client_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable heldChanged_;
    int holdsBegun_ = 0;
    int releasedUpTo_ = 0;
    std::vector<Fault> faults_;
    std::vector<Logged> log_;
    std::map<std::string, File> files_;
    std::vector<std::string> uploadOrder_;
    std::map<std::string, std::vector<Permission>> permissions_;
    std::map<std::string, std::unique_ptr<Session>> sessions_;
    std::map<std::string, std::unique_ptr<Grant>> codes_;
    std::map<std::string, std::string> refreshTokens_;  // token -> scope
    std::set<std::string> accessTokens_;
    std::vector<std::string> issued_;
    std::vector<std::string> revoked_;
    std::optional<std::string> email_ = "studio@example.com";
    std::optional<int> expiresIn_ = 3599;
    bool deny_ = false;
    int tokenRequests_ = 0;
    int refreshRequests_ = 0;
    std::uint64_t counter_ = 0;
};

// Drive's query syntax (files.list "q"): clauses joined by " and ", each `field = 'text'`,
// `field = true|false`, or `'text' in parents`; inside quotes \' and \\ are escapes.
struct Clause {
    std::string field;  // "parents" for the `in parents` form
    std::string value;  // the unescaped text, or "true" / "false"
};
// None when malformed.
std::optional<std::vector<Clause>> parseQuery(const std::string& q);

}  // namespace fake_drive
