#pragma once

namespace testsupport {

// The tests that keep secrets use the private keyring that scripts/test starts
// (scripts/keyring): a session bus with gnome-keyring-daemon on it. They share one CTest
// resource lock, "keyring", since every test process reaches the same keyring.

// Fails the calling test, saying how to start the keyring, when the environment names none.
// Call it in the SetUp of every test that needs one, so that its body does not run then.
void expectKeyring();

// The test keyring outlives each test: forgets the kiosk's staff PIN and kiosk key in it, so
// that a test starts signed out with the default PIN whatever ran before it.
void forgetKioskSecrets();

// Leaves this process without a session bus, so that no keyring answers it. Call it before
// anything has connected to the bus.
void leaveKeyring();

}  // namespace testsupport
