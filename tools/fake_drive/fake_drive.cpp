#include "fake_drive.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/http_fake/serve_in_background.h"

namespace fake_drive {
namespace {

using json = nlohmann::json;

constexpr const char* kFolderType = "application/vnd.google-apps.folder";
constexpr const char* kDriveScope = "https://www.googleapis.com/auth/drive.file";

void answerJson(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=UTF-8");
}

void notFound(httplib::Response& response, const std::string& what) {
    answerJson(response, 404, json::parse(errorBody(404, "notFound", "File not found: " + what + ".")));
}

void badRequest(httplib::Response& response, const std::string& message) {
    answerJson(response, 400, json::parse(errorBody(400, "badRequest", message)));
}

void oauthError(httplib::Response& response, int status, const std::string& error, const std::string& description) {
    answerJson(response, status, {{"error", error}, {"error_description", description}});
}

std::string base64Url(const unsigned char* bytes, std::size_t size) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        bits = (bits << 8) | bytes[i];
        count += 8;
        while (count >= 6) {
            count -= 6;
            out += alphabet[(bits >> count) & 63];
        }
    }
    if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
    return out;
}

std::string s256(const std::string& verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
    return base64Url(digest, size);
}

std::optional<json> jsonBody(const std::string& body) {
    json parsed = json::parse(body, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    return parsed;
}

std::string textOf(const json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json resourceOf(const File& file) {
    return {{"kind", "drive#file"}, {"id", file.id}, {"name", file.name}, {"mimeType", file.mimeType},
            {"trashed", file.trashed}, {"createdTime", "2026-01-01T00:00:00.000Z"}};
}

// "bytes a-b/total", "bytes */total", either with "*" for a total not known yet; none when
// unreadable.
struct ContentRange {
    std::optional<std::size_t> first;
    std::size_t last = 0;
    std::optional<std::size_t> total;
};
std::optional<ContentRange> parseContentRange(const std::string& text) {
    const std::string prefix = "bytes ";
    const std::size_t slash = text.find('/');
    if (text.rfind(prefix, 0) != 0 || slash == std::string::npos) return std::nullopt;
    const auto number = [](const std::string& digits) -> std::optional<std::size_t> {
        if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        return std::stoull(digits);
    };
    ContentRange range;
    const std::string total = text.substr(slash + 1);
    if (total != "*") {
        range.total = number(total);
        if (!range.total) return std::nullopt;
    }
    const std::string span = text.substr(prefix.size(), slash - prefix.size());
    if (span == "*") return range;
    const std::size_t dash = span.find('-');
    if (dash == std::string::npos) return std::nullopt;
    range.first = number(span.substr(0, dash));
    const auto last = number(span.substr(dash + 1));
    if (!range.first || !last || *range.first > *last || (range.total && *last >= *range.total)) return std::nullopt;
    range.last = *last;
    return range;
}

}  // namespace

struct FakeDrive::Session {
    std::string id;
    std::string name;
    std::string mimeType;
    std::vector<std::string> parents;
    std::optional<std::size_t> length;
    std::optional<std::string> updateOf;
    std::string content;
    std::optional<std::string> fileId;  // once complete
    bool expired = false;
};

struct FakeDrive::Grant {
    std::string redirectUri;
    std::string challenge;
    std::string scope;
    bool used = false;
};

std::string errorBody(int code, const std::string& reason, const std::string& message) {
    return json{{"error",
                 {{"errors", json::array({{{"domain", "global"}, {"reason", reason}, {"message", message}}})},
                  {"code", code},
                  {"message", message}}}}
        .dump();
}

Fault rateLimited(std::string method, std::string pathPrefix, int times) {
    return Fault{.method = std::move(method), .pathPrefix = std::move(pathPrefix), .times = times, .status = 403,
                 .body = errorBody(403, "rateLimitExceeded", "Rate Limit Exceeded")};
}

Fault quotaExceeded(std::string method, std::string pathPrefix, int times) {
    return Fault{.method = std::move(method), .pathPrefix = std::move(pathPrefix), .times = times, .status = 403,
                 .body = errorBody(403, "storageQuotaExceeded", "The user's Drive storage quota has been exceeded.")};
}

Fault insufficientPermission(std::string method, std::string pathPrefix, int times) {
    return Fault{.method = std::move(method), .pathPrefix = std::move(pathPrefix), .times = times, .status = 403,
                 .body = errorBody(403, "insufficientPermissions",
                                   "Request had insufficient authentication scopes.")};
}

std::optional<std::vector<Clause>> parseQuery(const std::string& q) {
    std::vector<Clause> clauses;
    std::size_t at = 0;
    const auto skipSpaces = [&] {
        while (at < q.size() && q[at] == ' ') ++at;
    };
    const auto quoted = [&]() -> std::optional<std::string> {
        if (at >= q.size() || q[at] != '\'') return std::nullopt;
        std::string text;
        for (++at; at < q.size(); ++at) {
            if (q[at] == '\\') {
                if (++at >= q.size() || (q[at] != '\'' && q[at] != '\\')) return std::nullopt;
                text += q[at];
            } else if (q[at] == '\'') {
                ++at;
                return text;
            } else {
                text += q[at];
            }
        }
        return std::nullopt;
    };
    const auto word = [&] {
        const std::size_t start = at;
        while (at < q.size() && (std::isalnum(static_cast<unsigned char>(q[at])) || q[at] == '_')) ++at;
        return q.substr(start, at - start);
    };
    for (;;) {
        skipSpaces();
        Clause clause;
        if (at < q.size() && q[at] == '\'') {
            const auto value = quoted();
            skipSpaces();
            if (!value || word() != "in") return std::nullopt;
            skipSpaces();
            if (word() != "parents") return std::nullopt;
            clause = {"parents", *value};
        } else {
            clause.field = word();
            skipSpaces();
            if (clause.field.empty() || at >= q.size() || q[at] != '=') return std::nullopt;
            ++at;
            skipSpaces();
            if (at < q.size() && q[at] == '\'') {
                const auto value = quoted();
                if (!value) return std::nullopt;
                clause.value = *value;
            } else {
                clause.value = word();
                if (clause.value != "true" && clause.value != "false") return std::nullopt;
            }
        }
        clauses.push_back(clause);
        skipSpaces();
        if (at == q.size()) return clauses;
        if (word() != "and") return std::nullopt;
    }
}

FakeDrive::FakeDrive() : server_(std::make_unique<httplib::Server>()) {
    // As Google's front ends answer: small answers go out at once, not after a delayed ACK.
    server_->set_tcp_nodelay(true);
    route();
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("fake Drive: no free port on 127.0.0.1");
    thread_ = http_fake::serveInBackground(*server_);
}

FakeDrive::~FakeDrive() {
    release();
    server_->stop();
    thread_.join();
}

std::string FakeDrive::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string FakeDrive::newId(const char* prefix) { return prefix + std::to_string(++counter_); }

// --- accounts

std::string FakeDrive::issueRefreshToken(const std::string& scope) {
    std::lock_guard lock(mutex_);
    const std::string token = newId("1//refresh-");
    refreshTokens_[token] = scope;
    issued_.push_back(token);
    return token;
}

std::string FakeDrive::issueAccessToken() {
    std::lock_guard lock(mutex_);
    const std::string token = newId("ya29.access-");
    accessTokens_.insert(token);
    issued_.push_back(token);
    return token;
}

void FakeDrive::expireAccessTokens() {
    std::lock_guard lock(mutex_);
    accessTokens_.clear();
}

void FakeDrive::setEmail(std::optional<std::string> email) {
    std::lock_guard lock(mutex_);
    email_ = std::move(email);
}

void FakeDrive::denyAuthorization(bool deny) {
    std::lock_guard lock(mutex_);
    deny_ = deny;
}

void FakeDrive::setExpiresIn(std::optional<int> seconds) {
    std::lock_guard lock(mutex_);
    expiresIn_ = seconds;
}

int FakeDrive::tokenRequests() const {
    std::lock_guard lock(mutex_);
    return tokenRequests_;
}

int FakeDrive::refreshRequests() const {
    std::lock_guard lock(mutex_);
    return refreshRequests_;
}

std::vector<std::string> FakeDrive::revoked() const {
    std::lock_guard lock(mutex_);
    return revoked_;
}

std::vector<std::string> FakeDrive::issuedTokens() const {
    std::lock_guard lock(mutex_);
    return issued_;
}

// --- files

std::string FakeDrive::addFolder(const std::string& name, std::optional<std::string> parent) {
    std::lock_guard lock(mutex_);
    File folder{.id = newId("folder-"), .name = name, .mimeType = kFolderType};
    if (parent) folder.parents.push_back(*parent);
    files_[folder.id] = folder;
    return folder.id;
}

void FakeDrive::trash(const std::string& id) {
    std::lock_guard lock(mutex_);
    files_.at(id).trashed = true;
}

void FakeDrive::erase(const std::string& id) {
    std::lock_guard lock(mutex_);
    files_.erase(id);
}

std::vector<File> FakeDrive::uploads() const {
    std::lock_guard lock(mutex_);
    std::vector<File> out;
    for (const std::string& id : uploadOrder_)
        if (const auto found = files_.find(id); found != files_.end()) out.push_back(found->second);
    return out;
}

std::optional<File> FakeDrive::file(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(id);
    if (found == files_.end()) return std::nullopt;
    return found->second;
}

std::vector<File> FakeDrive::folders() const {
    std::lock_guard lock(mutex_);
    std::vector<File> out;
    for (const auto& [id, file] : files_)
        if (file.mimeType == kFolderType) out.push_back(file);
    return out;
}

std::vector<Permission> FakeDrive::permissionsOf(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = permissions_.find(id);
    return found == permissions_.end() ? std::vector<Permission>{} : found->second;
}

void FakeDrive::expireSessions() {
    std::lock_guard lock(mutex_);
    for (auto& [id, session] : sessions_) session->expired = true;
}

// --- faults and the log

void FakeDrive::inject(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void FakeDrive::clearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

bool FakeDrive::holding() const {
    std::lock_guard lock(mutex_);
    return holdsBegun_ > releasedUpTo_;
}

void FakeDrive::release() {
    std::lock_guard lock(mutex_);
    releasedUpTo_ = holdsBegun_;
    heldChanged_.notify_all();
}

std::vector<Logged> FakeDrive::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeDrive::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::optional<Fault> FakeDrive::takeFault(const httplib::Request& request) {
    std::string query;
    if (const auto mark = request.target.find('?'); mark != std::string::npos) query = request.target.substr(mark + 1);
    log_.push_back({request.method, request.path, query, request.get_header_value("Content-Range"), request.body.size()});
    for (auto fault = faults_.begin(); fault != faults_.end(); ++fault) {
        if (!fault->method.empty() && fault->method != request.method) continue;
        // Drops, holds and short takes of an upload are meant for its bytes: a status query
        // has none.
        if (request.method == "PUT" && (fault->dropAfter || fault->hold || fault->keep) &&
            request.get_header_value("Content-Length") == "0")
            continue;
        if (request.path.rfind(fault->pathPrefix, 0) != 0) continue;
        Fault taken = *fault;
        if (--fault->times <= 0) faults_.erase(fault);
        return taken;
    }
    return std::nullopt;
}

bool FakeDrive::applyFault(const std::optional<Fault>& fault, httplib::Response& response) {
    if (!fault) return true;
    if (fault->delay.count() > 0) std::this_thread::sleep_for(fault->delay);
    if (fault->status == 0) return true;
    response.status = fault->status;
    for (const auto& [name, value] : fault->headers) response.set_header(name, value);
    if (!fault->body.empty()) response.set_content(fault->body, "application/json; charset=UTF-8");
    return false;
}

void FakeDrive::holdIfAsked(const std::optional<Fault>& fault) {
    if (!fault || !fault->hold) return;
    std::unique_lock lock(mutex_);
    const int ticket = holdsBegun_++;
    heldChanged_.notify_all();
    heldChanged_.wait(lock, [this, ticket] { return releasedUpTo_ > ticket; });
}

bool FakeDrive::authorized(const httplib::Request& request, httplib::Response& response) {
    const std::string header = request.get_header_value("Authorization");
    const std::string bearer = "Bearer ";
    if (header.rfind(bearer, 0) == 0 && accessTokens_.count(header.substr(bearer.size()))) return true;
    answerJson(response, 401,
               json::parse(errorBody(401, "authError", "Request had invalid authentication credentials.")));
    return false;
}

void FakeDrive::route() {
    httplib::Server& server = *server_;
    // Each handler: logged, faults first, then the documented behaviour under the lock.
    const auto plain = [this](void (FakeDrive::*handler)(const httplib::Request&, httplib::Response&)) {
        return [this, handler](const httplib::Request& request, httplib::Response& response) {
            std::optional<Fault> fault;
            {
                std::lock_guard lock(mutex_);
                fault = takeFault(request);
            }
            holdIfAsked(fault);
            if (!applyFault(fault, response)) return;
            std::lock_guard lock(mutex_);
            (this->*handler)(request, response);
        };
    };
    server.Get("/o/oauth2/auth", plain(&FakeDrive::authorize));
    server.Post("/token", plain(&FakeDrive::token));
    server.Post("/revoke", plain(&FakeDrive::revoke));
    server.Get("/userinfo", plain(&FakeDrive::userinfo));
    server.Get("/drive/v3/files", plain(&FakeDrive::listFiles));
    server.Post("/drive/v3/files", plain(&FakeDrive::createFile));
    server.Get(R"(/drive/v3/files/([^/]+))", plain(&FakeDrive::getFile));
    server.Patch(R"(/drive/v3/files/([^/]+))", plain(&FakeDrive::updateFile));
    server.Get(R"(/drive/v3/files/([^/]+)/permissions)", plain(&FakeDrive::listPermissions));
    server.Post(R"(/drive/v3/files/([^/]+)/permissions)", plain(&FakeDrive::createPermission));
    server.Delete(R"(/drive/v3/files/([^/]+)/permissions/([^/]+))", plain(&FakeDrive::deletePermission));
    server.Post("/upload/drive/v3/files", plain(&FakeDrive::createFile));
    server.Patch(R"(/upload/drive/v3/files/([^/]+))", plain(&FakeDrive::updateFile));

    // The session's bytes are read as they come, so that a drop can break off mid-body.
    server.Put("/upload/drive/v3/files", [this](const httplib::Request& request, httplib::Response& response,
                                                 const httplib::ContentReader& reader) {
        std::optional<Fault> fault;
        {
            std::lock_guard lock(mutex_);
            fault = takeFault(request);
        }
        std::string body;
        bool dropped = false;
        reader([&](const char* data, std::size_t size) {
            if (fault && fault->dropAfter && body.size() + size >= *fault->dropAfter) {
                body.append(data, *fault->dropAfter - body.size());
                dropped = true;
                return false;
            }
            body.append(data, size);
            return true;
        });
        {
            std::lock_guard lock(mutex_);
            log_.back().bodySize = body.size();
        }
        if (!applyFault(fault, response) && !dropped) return;
        // A hold comes after the bytes are taken in, just before the answer goes out.
        struct HoldBeforeAnswer {
            FakeDrive& fake;
            const std::optional<Fault>& fault;
            ~HoldBeforeAnswer() { fake.holdIfAsked(fault); }
        } holdBeforeAnswer{*this, fault};
        std::lock_guard lock(mutex_);
        const auto found = sessions_.find(request.get_param_value("upload_id"));
        if (found == sessions_.end() || found->second->expired) return notFound(response, "upload session");
        Session& session = *found->second;
        if (request.has_header("Authorization") && !authorized(request, response)) return;
        if (session.fileId) return answerSession(session, response);

        const std::string rangeText = request.get_header_value("Content-Range");
        std::optional<ContentRange> range;
        if (!rangeText.empty()) {
            range = parseContentRange(rangeText);
            if (!range) return badRequest(response, "Invalid Content-Range: " + rangeText);
        } else {
            if (!session.length) return badRequest(response, "No length for the upload");
            range = ContentRange{0, body.empty() ? 0 : body.size() - 1, *session.length};
            if (body.empty()) range->first.reset();
        }
        if (range->total) {
            if (session.length && *range->total != *session.length)
                return badRequest(response, "Content-Range total does not match X-Upload-Content-Length");
            session.length = range->total;
        }
        if (range->first) {
            const std::size_t size = range->last - *range->first + 1;
            if (*range->first > session.content.size())
                return badRequest(response, "Content-Range starts past the bytes received");
            if (!dropped && body.size() != size) return badRequest(response, "Body length does not match Content-Range");
            const bool last = session.length && range->last + 1 == *session.length;
            if (!dropped && !last && size % kChunk != 0)
                return badRequest(response, "Chunk size must be a multiple of 256 KiB");
            // Bytes Drive holds already are not taken again: it answers with what it holds.
            if (*range->first < session.content.size()) return answerSession(session, response);
            std::size_t kept = body.size();
            if (fault && fault->keep) {
                kept = std::min(*fault->keep, body.size());
            } else if (dropped) {
                // Drive keeps only whole blocks of what arrived before the connection broke.
                const std::size_t blocks = (session.content.size() + body.size()) / kChunk * kChunk;
                kept = blocks > session.content.size() ? blocks - session.content.size() : 0;
            }
            session.content.append(body, 0, kept);
        }
        if (dropped) {
            response.status = 503;
            response.set_content_provider(
                1, "text/plain", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (session.content.size() == session.length) {
            File file;
            if (session.updateOf && files_.count(*session.updateOf)) {
                File& existing = files_[*session.updateOf];
                existing.content = session.content;
                existing.name = session.name.empty() ? existing.name : session.name;
                ++existing.versions;
                file = existing;
            } else {
                file = File{.id = newId("file-"), .name = session.name, .mimeType = session.mimeType,
                            .parents = session.parents, .content = session.content};
                files_[file.id] = file;
                uploadOrder_.push_back(file.id);
            }
            session.fileId = file.id;
            session.content.clear();
            session.content.shrink_to_fit();
        }
        answerSession(session, response);
    });
}

void FakeDrive::answerSession(Session& session, httplib::Response& response) {
    if (session.fileId) return answerJson(response, 200, resourceOf(files_.at(*session.fileId)));
    response.status = 308;
    if (!session.content.empty())
        response.set_header("Range", "bytes=0-" + std::to_string(session.content.size() - 1));
}

void FakeDrive::authorize(const httplib::Request& request, httplib::Response& response) {
    const std::string redirect = request.get_param_value("redirect_uri");
    if (request.get_param_value("client_id") != client_.id || request.get_param_value("response_type") != "code" ||
        redirect.rfind("http://127.0.0.1:", 0) != 0 || request.get_param_value("code_challenge_method") != "S256" ||
        request.get_param_value("code_challenge").empty() ||
        request.get_param_value("scope").find(kDriveScope) == std::string::npos) {
        response.status = 400;
        response.set_content("Error 400: invalid_request", "text/html");
        return;
    }
    const std::string state = httplib::detail::encode_query_param(request.get_param_value("state"));
    if (deny_) return response.set_redirect(redirect + "?error=access_denied&state=" + state);
    const std::string code = newId("4/code-");
    codes_[code] = std::make_unique<Grant>(
        Grant{redirect, request.get_param_value("code_challenge"), request.get_param_value("scope")});
    response.set_redirect(redirect + "?state=" + state + "&code=" + httplib::detail::encode_query_param(code) +
                          "&scope=" + httplib::detail::encode_query_param(request.get_param_value("scope")));
}

void FakeDrive::token(const httplib::Request& request, httplib::Response& response) {
    ++tokenRequests_;
    if (request.get_param_value("client_id") != client_.id || request.get_param_value("client_secret") != client_.secret)
        return oauthError(response, 401, "invalid_client", "The OAuth client was not found.");
    json answer = {{"token_type", "Bearer"}};
    const std::string grant = request.get_param_value("grant_type");
    std::string scope;
    if (grant == "authorization_code") {
        const auto found = codes_.find(request.get_param_value("code"));
        if (found == codes_.end() || found->second->used) return oauthError(response, 400, "invalid_grant", "Malformed auth code.");
        Grant& code = *found->second;
        code.used = true;
        if (request.get_param_value("redirect_uri") != code.redirectUri)
            return oauthError(response, 400, "redirect_uri_mismatch", "Bad Request");
        if (s256(request.get_param_value("code_verifier")) != code.challenge)
            return oauthError(response, 400, "invalid_grant", "Invalid code verifier.");
        scope = code.scope;
        const std::string refresh = newId("1//refresh-");
        refreshTokens_[refresh] = scope;
        issued_.push_back(refresh);
        answer["refresh_token"] = refresh;
    } else if (grant == "refresh_token") {
        ++refreshRequests_;
        const auto found = refreshTokens_.find(request.get_param_value("refresh_token"));
        if (found == refreshTokens_.end())
            return oauthError(response, 400, "invalid_grant", "Token has been expired or revoked.");
        scope = found->second;
    } else {
        return oauthError(response, 400, "unsupported_grant_type", "Invalid grant_type: " + grant);
    }
    const std::string access = newId("ya29.access-");
    accessTokens_.insert(access);
    issued_.push_back(access);
    answer["access_token"] = access;
    answer["scope"] = scope;
    if (expiresIn_) answer["expires_in"] = *expiresIn_;
    answerJson(response, 200, answer);
}

void FakeDrive::revoke(const httplib::Request& request, httplib::Response& response) {
    const std::string token = request.get_param_value("token");
    if (!refreshTokens_.erase(token) && !accessTokens_.erase(token))
        return oauthError(response, 400, "invalid_token", "Bad Request");
    revoked_.push_back(token);
    answerJson(response, 200, json::object());
}

void FakeDrive::userinfo(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    json answer = {{"sub", "110248495921238986420"}};
    if (email_) answer["email"] = *email_;
    answerJson(response, 200, answer);
}

void FakeDrive::listFiles(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    const auto clauses = parseQuery(request.get_param_value("q"));
    if (!clauses) return badRequest(response, "Invalid Value");
    json found = json::array();
    for (const auto& [id, file] : files_) {
        bool matches = true;
        for (const Clause& clause : *clauses) {
            if (clause.field == "name")
                matches &= file.name == clause.value;
            else if (clause.field == "mimeType")
                matches &= file.mimeType == clause.value;
            else if (clause.field == "trashed")
                matches &= file.trashed == (clause.value == "true");
            else if (clause.field == "parents")
                matches &= std::find(file.parents.begin(), file.parents.end(), clause.value) != file.parents.end();
            else
                return badRequest(response, "Invalid Value");
        }
        if (matches) found.push_back({{"id", id}});
    }
    answerJson(response, 200, {{"files", found}});
}

void FakeDrive::getFile(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    const auto found = files_.find(request.matches[1]);
    if (found == files_.end()) return notFound(response, request.matches[1]);
    answerJson(response, 200, resourceOf(found->second));
}

void FakeDrive::createFile(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    const auto metadata = jsonBody(request.body);
    if (!metadata) return badRequest(response, "Invalid JSON body");
    std::vector<std::string> parents;
    if (const auto list = metadata->find("parents"); list != metadata->end() && list->is_array())
        for (const json& parent : *list) {
            if (!parent.is_string() || !files_.count(parent.get<std::string>()))
                return notFound(response, parent.is_string() ? parent.get<std::string>() : "parent");
            parents.push_back(parent.get<std::string>());
        }
    if (request.path.rfind("/upload/", 0) == 0) {
        if (request.get_param_value("uploadType") != "resumable") return badRequest(response, "Invalid uploadType");
        auto session = std::make_unique<Session>();
        session->id = newId("session-");
        session->name = textOf(*metadata, "name");
        session->mimeType = request.get_header_value("X-Upload-Content-Type");
        session->parents = parents;
        if (request.has_header("X-Upload-Content-Length"))
            session->length = std::stoull(request.get_header_value("X-Upload-Content-Length"));
        response.status = 200;
        response.set_header("Location", base() + "/upload/drive/v3/files?uploadType=resumable&upload_id=" + session->id);
        sessions_[session->id] = std::move(session);
        return;
    }
    File file{.id = newId("folder-"), .name = textOf(*metadata, "name"), .mimeType = textOf(*metadata, "mimeType"),
              .parents = parents};
    files_[file.id] = file;
    answerJson(response, 200, resourceOf(file));
}

void FakeDrive::updateFile(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    const auto found = files_.find(request.matches[1]);
    if (found == files_.end()) return notFound(response, request.matches[1]);
    const auto metadata = jsonBody(request.body.empty() ? "{}" : request.body);
    if (!metadata) return badRequest(response, "Invalid JSON body");
    if (request.path.rfind("/upload/", 0) == 0) {
        auto session = std::make_unique<Session>();
        session->id = newId("session-");
        session->name = textOf(*metadata, "name");
        session->mimeType = request.get_header_value("X-Upload-Content-Type");
        session->updateOf = found->first;
        if (request.has_header("X-Upload-Content-Length"))
            session->length = std::stoull(request.get_header_value("X-Upload-Content-Length"));
        response.status = 200;
        response.set_header("Location", base() + "/upload/drive/v3/files?uploadType=resumable&upload_id=" + session->id);
        sessions_[session->id] = std::move(session);
        return;
    }
    if (const std::string name = textOf(*metadata, "name"); !name.empty()) found->second.name = name;
    answerJson(response, 200, resourceOf(found->second));
}

void FakeDrive::listPermissions(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    if (!files_.count(request.matches[1])) return notFound(response, request.matches[1]);
    json list = json::array();
    for (const Permission& permission : permissions_[request.matches[1]])
        list.push_back({{"id", permission.id}, {"type", permission.type}, {"role", permission.role}});
    answerJson(response, 200, {{"permissions", list}});
}

void FakeDrive::createPermission(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    if (!files_.count(request.matches[1])) return notFound(response, request.matches[1]);
    const auto body = jsonBody(request.body);
    if (!body || textOf(*body, "type").empty() || textOf(*body, "role").empty())
        return badRequest(response, "Invalid permission");
    Permission permission{newId("perm-"), textOf(*body, "type"), textOf(*body, "role")};
    permissions_[request.matches[1]].push_back(permission);
    answerJson(response, 200, {{"id", permission.id}, {"type", permission.type}, {"role", permission.role}});
}

void FakeDrive::deletePermission(const httplib::Request& request, httplib::Response& response) {
    if (!authorized(request, response)) return;
    auto& list = permissions_[request.matches[1]];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const Permission& permission) { return permission.id == request.matches[2]; });
    if (found == list.end()) return notFound(response, request.matches[2]);
    list.erase(found);
    response.status = 204;
}

}  // namespace fake_drive
