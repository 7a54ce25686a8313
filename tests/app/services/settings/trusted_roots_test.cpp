#include "app/services/settings/trusted_roots.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "tests/app/support/certificates.h"
#include "tests/app/support/file_helpers.h"
#include "qt_task.h"
#include "test_environment.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

QString text(const fs::path& path) { return Certificates::text(path); }

// An HTTPS server on 127.0.0.1 that answers every request with "reached".
class TlsServer {
public:
    explicit TlsServer(const Certificates::Issued& identity) {
        QSslConfiguration tls;
        tls.setLocalCertificate(QSslCertificate::fromPath(text(identity.certificate)).front());
        QFile key(text(identity.key));
        key.open(QIODevice::ReadOnly);
        tls.setPrivateKey(QSslKey(&key, QSsl::Ec));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) answer(socket);
        });
        server_.listen(QHostAddress::LocalHost, 0);
    }

    QUrl url() const { return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server_.serverPort())); }

private:
    // The request may have arrived with the handshake, before the socket was handed over.
    static void answer(QTcpSocket* socket) {
        const auto request = std::make_shared<QByteArray>();
        const auto readRequest = [socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n")) return;
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nreached");
            socket->disconnectFromHost();
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, readRequest);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        readRequest();
    }

    QSslServer server_;
};

// The body of a GET through a client of the program, or the error.
QString fetch(const QNetworkRequest& request) {
    const std::unique_ptr<QNetworkAccessManager> client(Overrides::createHttpClient(nullptr));
    QNetworkReply* reply = client->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString answer = !reply->isFinished()                       ? QStringLiteral("no answer")
                           : reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll())
                                                                      : "error: " + reply->errorString();
    reply->deleteLater();
    return answer;
}

class TrustedRootsTest : public testing::Test {
protected:
    Certificates certificates;
    const Certificates::Issued studioRoot = certificates.root("studio-root");
    const Certificates::Issued unknownRoot = certificates.root("unknown-root");

    // The asset as shipped could look: a note, a malformed block, the root, the root again.
    fs::path rootsFile() {
        const fs::path file = certificates.folder() / "roots.pem";
        writeBytes(file, "Roots the program trusts besides the system's.\n"
                         "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n" +
                             readBytes(studioRoot.certificate) + readBytes(studioRoot.certificate));
        return file;
    }
};

TEST_F(TrustedRootsTest, AServerOfAnInstalledRootIsReachedOnlyAfterInstall) {
    const TlsServer studio(certificates.server("studio", studioRoot));
    const QString before = fetch(QNetworkRequest(studio.url()));
    EXPECT_TRUE(before.startsWith("error: ")) << before.toStdString();

    waitForTask(TrustedRoots::install(text(rootsFile())));

    EXPECT_EQ(fetch(QNetworkRequest(studio.url())), "reached");
}

TEST_F(TrustedRootsTest, AServerOfAnUnknownRootIsStillRefused) {
    const TlsServer stranger(certificates.server("stranger", unknownRoot));
    waitForTask(TrustedRoots::install(text(rootsFile())));
    const QString answer = fetch(QNetworkRequest(stranger.url()));
    EXPECT_TRUE(answer.startsWith("error: ")) << answer.toStdString();
}

TEST_F(TrustedRootsTest, TheSystemsRootsStayAndEachGoodBlockIsAddedOnce) {
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    waitForTask(TrustedRoots::install(text(rootsFile())));
    const QList<QSslCertificate> trusted = QSslConfiguration::defaultConfiguration().caCertificates();
    EXPECT_EQ(trusted.size(), system.size() + 1);
    for (const QSslCertificate& root : system) EXPECT_TRUE(trusted.contains(root));
    EXPECT_TRUE(trusted.contains(QSslCertificate::fromPath(text(studioRoot.certificate)).front()));
}

TEST_F(TrustedRootsTest, ARequestGivenItsOwnTlsSettingsStillTrustsTheInstalledRoots) {
    const TlsServer studio(certificates.server("studio", studioRoot));
    waitForTask(TrustedRoots::install(text(rootsFile())));
    QNetworkRequest request(studio.url());
    QSslConfiguration own;
    own.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(own);
    EXPECT_EQ(fetch(request), "reached");
}

TEST(TrustedRootsAssetTest, TheShippedAssetInstallsWithTheSystemsRoots) {
    EXPECT_TRUE(QFile::exists(TrustedRoots::assetFile())) << TrustedRoots::assetFile().toStdString();
    waitForTask(TrustedRoots::install());
    EXPECT_GE(QSslConfiguration::defaultConfiguration().caCertificates().size(),
              QSslConfiguration::systemCaCertificates().size());
}

}  // namespace
