#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <optional>

// Plays the user's browser in a sign-in: opens the authorization page, follows its redirect
// to the loopback listener (optionally changing the reply first) and keeps the page shown.
class BrowserPlayer {
public:
    struct Page {
        int status = 0;
        QString text;
    };

    // Changes the redirect before it is followed (a forged or stale reply).
    std::function<QUrl(QUrl)> tamper;
    // Opens nothing at all (the user closed the tab).
    bool idle = false;

    std::optional<QUrl> opened;
    std::optional<QUrl> redirect;
    std::optional<Page> page;

    BrowserPlayer() { http_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy); }

    void open(const QUrl& address) {
        opened = address;
        if (idle) return;
        QNetworkReply* reply = http_.get(QNetworkRequest(address));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            QUrl next = reply->header(QNetworkRequest::LocationHeader).toUrl();
            if (!next.isValid()) {
                page = Page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
                return;
            }
            if (tamper) next = tamper(next);
            redirect = next;
            get(next);
        });
    }

    // A GET of `address`; the page lands in `page`.
    void get(const QUrl& address) {
        QNetworkReply* reply = http_.get(QNetworkRequest(address));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            reply->deleteLater();
            page = Page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        QString::fromUtf8(reply->readAll())};
            lastError = reply->error();
        });
    }

    QNetworkReply::NetworkError lastError = QNetworkReply::NoError;

private:
    QNetworkAccessManager http_;
};
