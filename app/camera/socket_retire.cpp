#include "app/camera/socket_retire.h"

#include <unistd.h>

namespace ptpip {

void retireSocket(int fd, std::initializer_list<std::unique_ptr<QSocketNotifier>*> notifiers) {
    for (std::unique_ptr<QSocketNotifier>* notifier : notifiers) notifier->reset();
    if (fd >= 0) ::close(fd);
}

}  // namespace ptpip
