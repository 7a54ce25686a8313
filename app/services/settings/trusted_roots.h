#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <qcoro/qcorotask.h>

// Adds the root certificates shipped with the program to the system's, for the whole
// process: the default TLS configuration and every HTTP client made by `Overrides` trust
// both. Peer verification stays on.
class TrustedRoots {
public:
    // The shipped asset: "assets/certs/roots.pem" beside the executable.
    static QString assetFile();
    // Adds each certificate of the PEM file `rootsFile`, in order; a block the TLS layer
    // refuses (malformed, or already trusted) is skipped. A file that cannot be read adds
    // nothing: the system's roots alone are trusted.
    static QCoro::Task<> install(QString rootsFile = assetFile());
};

// How every HTTP client of the program is made. Once `TrustedRoots::install` has run, each
// request of a client made here trusts the installed roots, whatever TLS configuration
// the request was given.
class Overrides {
public:
    // The client is owned by `parent` (by the caller when it is null).
    static QNetworkAccessManager* createHttpClient(QObject* parent);

private:
    friend class TrustedRoots;
    static void install(QList<QSslCertificate> trustedRoots);
};
