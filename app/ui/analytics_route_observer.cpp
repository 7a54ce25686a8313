#include "app/ui/analytics_route_observer.h"

#include "app/services/settings/analytics.h"

AnalyticsRouteObserver::AnalyticsRouteObserver() : AnalyticsRouteObserver(&Analytics::screenView, &Analytics::homeScreen) {}

AnalyticsRouteObserver::AnalyticsRouteObserver(Report report, HomeName homeName)
    : report_(std::move(report)), homeName_(std::move(homeName)) {}

void AnalyticsRouteObserver::didPush(const Route& route) { report_(nameOf(route)); }

void AnalyticsRouteObserver::didPop(const Route&, const Route* below) {
    if (below) report_(nameOf(*below));
}

QString AnalyticsRouteObserver::nameOf(const Route& route) const {
    if (route.name == QLatin1String("/")) return homeName_();
    if (!route.name.isEmpty()) return route.name;
    return route.popup ? QStringLiteral("popup") : QStringLiteral("page");
}
