#include "app/services/settings/analytics.h"

#include "app/services/settings/usage.h"

QCoro::Task<> Analytics::init() { co_return; }

void Analytics::screenView(const QString& name) { Usage::instance().screenView(name); }

void Analytics::tap(const QString& label) { Usage::instance().tap(label); }

void Analytics::state(const QString& key, const std::optional<QString>& value) { Usage::instance().state(key, value); }

void Analytics::setHomeScreen(const QString& name) { Usage::instance().homeScreen = name; }

QString Analytics::homeScreen() { return Usage::instance().homeScreen; }
