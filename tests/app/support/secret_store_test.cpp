// The keyring, on the test keyring, and a process that has none.
#include "app/support/secret_store.h"

#include <gtest/gtest.h>

#include "qt_task.h"
#include "test_keyring.h"

namespace {

using testsupport::waitForTask;

class KeyringTest : public testing::Test {
protected:
    void SetUp() override { testsupport::expectKeyring(); }
};

TEST_F(KeyringTest, ASecretIsKeptUntilRemoved) {
    Keyring keyring;
    const QString key = QStringLiteral("test.secret");
    waitForTask(keyring.remove(key));
    EXPECT_EQ(waitForTask(keyring.read(key)).secret, std::nullopt);
    EXPECT_TRUE(waitForTask(keyring.read(key)).available);

    ASSERT_TRUE(waitForTask(keyring.write(key, QStringLiteral("s3cret-ü"))));
    const SecretStore::Read read = waitForTask(Keyring().read(key));
    EXPECT_TRUE(read.available);
    EXPECT_EQ(read.secret, QStringLiteral("s3cret-ü"));

    waitForTask(keyring.remove(key));
    EXPECT_EQ(waitForTask(keyring.read(key)).secret, std::nullopt);
}

TEST(NoKeyringTest, NothingIsKept) {
    testsupport::leaveKeyring();
    Keyring keyring;
    EXPECT_FALSE(waitForTask(keyring.write(QStringLiteral("test.secret"), QStringLiteral("x"))));
    const SecretStore::Read read = waitForTask(keyring.read(QStringLiteral("test.secret")));
    EXPECT_FALSE(read.available);
    EXPECT_EQ(read.secret, std::nullopt);
}

}  // namespace
