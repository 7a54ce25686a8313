#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <gtest/gtest.h>

#include "test_environment.h"
#include "tests/app/support/file_helpers.h"

namespace testsupport {

// Certificates made with the openssl command in a folder of their own.
class Certificates {
public:
    struct Issued {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    Issued root(const QString& name) {
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name,
                 "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        return {folder_ / (name + ".pem").toStdString(), folder_ / (name + ".key").toStdString()};
    }

    // A server certificate, signed by `issuer`, for the names of `subjectAltName`.
    Issued server(const QString& name, const Issued& issuer, const QString& subjectAltName = "IP:127.0.0.1") {
        openssl({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name});
        writeBytes(folder_ / (name + ".ext").toStdString(),
                   "basicConstraints=CA:FALSE\nsubjectAltName=" + subjectAltName.toStdString() +
                       "\nextendedKeyUsage=serverAuth\n");
        openssl({"x509", "-req", "-in", name + ".csr", "-CA", text(issuer.certificate), "-CAkey", text(issuer.key),
                 "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext"});
        return {folder_ / (name + ".pem").toStdString(), folder_ / (name + ".key").toStdString()};
    }

    const std::filesystem::path& folder() const { return folder_; }

    static QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

private:
    void openssl(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(text(folder_));
        process.start("openssl", arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    std::filesystem::path folder_ = makeTempDir("certs");
};

}  // namespace testsupport
