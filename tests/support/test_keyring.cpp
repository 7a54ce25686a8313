#include "test_keyring.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "app/support/secret_store.h"
#include "qt_task.h"

namespace testsupport {

void expectKeyring() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* keyring = std::getenv("ORVELA_TEST_KEYRING");
    ASSERT_TRUE(bus && *bus && keyring)
        << "no test keyring: run the tests through scripts/test, or first "
           "eval \"$(scripts/keyring start /tmp/orvela-keyring)\"";
}

void forgetKioskSecrets() {
    Keyring keyring;
    waitForTask(keyring.remove("kiosk.staffPin"));
    waitForTask(keyring.remove("kiosk.kioskKey"));
}

void leaveKeyring() {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("ORVELA_TEST_KEYRING");
}

}  // namespace testsupport
