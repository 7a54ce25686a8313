#pragma once

#include <QString>
#include <functional>

#include "app/ui/navigator.h"

// Reports the screen that becomes visible on each navigation: the pushed route, or the one
// shown again when the top one closes.
class AnalyticsRouteObserver : public NavigatorObserver {
public:
    using Report = std::function<void(const QString&)>;
    using HomeName = std::function<QString()>;

    // By default through `Analytics`.
    AnalyticsRouteObserver();
    AnalyticsRouteObserver(Report report, HomeName homeName);

    void didPush(const Route& route) override;
    void didPop(const Route& route, const Route* below) override;

    // The root "/" is the home screen's name; an unnamed dialog "popup", an unnamed screen "page".
    QString nameOf(const Route& route) const;

private:
    Report report_;
    HomeName homeName_;
};
