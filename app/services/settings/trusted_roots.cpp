#include "app/services/settings/trusted_roots.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <optional>

namespace {

std::optional<QList<QSslCertificate>>& installedRoots() {
    static std::optional<QList<QSslCertificate>> roots;
    return roots;
}

// A client whose every request carries the installed roots.
class TrustingNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override {
        const auto& roots = installedRoots();
        if (!roots) return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        QNetworkRequest trusting(request);
        QSslConfiguration tls = trusting.sslConfiguration();
        tls.setCaCertificates(*roots);
        trusting.setSslConfiguration(tls);
        return QNetworkAccessManager::createRequest(operation, trusting, outgoingData);
    }
};

QList<QByteArray> certificateBlocks(const QByteArray& pem) {
    static const QRegularExpression block(
        QStringLiteral("-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<QByteArray> blocks;
    for (const auto& match : block.globalMatch(QString::fromLatin1(pem)))
        blocks << match.captured().toLatin1();
    return blocks;
}

}  // namespace

QString TrustedRoots::assetFile() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/certs/roots.pem");
}

QCoro::Task<> TrustedRoots::install(QString rootsFile) {
    QSslConfiguration context = QSslConfiguration::defaultConfiguration();
    // An empty list means the system's roots are loaded on demand, which adding any
    // certificate turns off: the system's are taken in first.
    QList<QSslCertificate> trusted = context.caCertificates();
    if (trusted.isEmpty()) trusted = QSslConfiguration::systemCaCertificates();

    QFile file(rootsFile);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& block : certificateBlocks(file.readAll())) {
            const QList<QSslCertificate> parsed = QSslCertificate::fromData(block, QSsl::Pem);
            if (parsed.size() != 1 || parsed.front().isNull() || trusted.contains(parsed.front())) continue;
            trusted << parsed.front();
        }
    } else {
        qInfo().noquote()
            << QStringLiteral("[certs] could not read %1: %2").arg(rootsFile, file.errorString());
    }

    context.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(context);
    Overrides::install(trusted);
    co_return;
}

QNetworkAccessManager* Overrides::createHttpClient(QObject* parent) {
    return new TrustingNetworkAccessManager(parent);
}

void Overrides::install(QList<QSslCertificate> trustedRoots) { installedRoots() = std::move(trustedRoots); }
