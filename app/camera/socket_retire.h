#pragma once

#include <QSocketNotifier>
#include <initializer_list>
#include <memory>

namespace ptpip {

// Stops watching a socket and closes it. The notifiers go first: Qt keeps one notifier per
// descriptor and kind, so a socket opened right after that gets the same number must find
// none left. (A notifier may be deleted inside its own signal; Qt allows that.)
void retireSocket(int fd, std::initializer_list<std::unique_ptr<QSocketNotifier>*> notifiers);

}  // namespace ptpip
