#pragma once

#include <QNetworkAccessManager>

namespace testsupport {

// An HTTP client that counts the requests it is asked to make, and makes them.
class CountingClient : public QNetworkAccessManager {
public:
    int requests = 0;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override {
        ++requests;
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};

}  // namespace testsupport
