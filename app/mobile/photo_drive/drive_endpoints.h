#pragma once

#include <QString>
#include <QUrl>
#include <chrono>

// The addresses the Drive client and the desktop sign-in talk to, Google's by default; tests
// point them at their fake server.
struct DriveEndpoints {
    // The Drive REST interface (scheme and host); every request path is appended to it.
    QUrl apiBase{QStringLiteral("https://www.googleapis.com")};
    // The Drive web site, for folder links.
    QUrl webBase{QStringLiteral("https://drive.google.com")};
    QUrl authorization{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
    QUrl token{QStringLiteral("https://oauth2.googleapis.com/token")};
    QUrl revocation{QStringLiteral("https://oauth2.googleapis.com/revoke")};
    QUrl userinfo{QStringLiteral("https://openidconnect.googleapis.com/v1/userinfo")};
};

// How long each kind of request may take until its answer's headers arrive.
struct DriveTimeLimits {
    std::chrono::milliseconds request = std::chrono::seconds(60);
    // A file upload's headers come after its whole body.
    std::chrono::milliseconds upload = std::chrono::seconds(600);
    std::chrono::milliseconds token = std::chrono::seconds(60);
    // The browser sign-in.
    std::chrono::milliseconds signIn = std::chrono::seconds(300);
};
