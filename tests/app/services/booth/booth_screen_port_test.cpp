// The customer screen on its preferred port 8080, free or held by another program. These
// tests share the CTest resource lock "port8080".
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/app/services/booth/booth_screen_fixture.h"

namespace {

constexpr int kPreferred = 8080;

// A listening socket on 8080 of another program.
class PortHolder {
public:
    PortHolder() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Closed connections of an earlier test may linger on the port.
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kPreferred);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        held_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0;
    }
    ~PortHolder() { ::close(fd_); }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

TEST_F(BoothScreenTest, TheScreenTakesPort8080WhenItIsFree) {
    openScreen(kPreferred);
    EXPECT_EQ(port(), kPreferred);
    EXPECT_TRUE(screen->url()->startsWith("http://192.168.1.5:8080/"));
    EXPECT_EQ(get("/state.json")->status, 200);
}

TEST_F(BoothScreenTest, WithPort8080TakenTheScreenIsUpOnAnotherPortAndItsUrlSaysWhich) {
    const PortHolder other;
    ASSERT_TRUE(other.held());
    openScreen(kPreferred);
    EXPECT_NE(port(), kPreferred);
    EXPECT_TRUE(screen->url()->startsWith(QStringLiteral("http://192.168.1.5:%1/").arg(port())));
    EXPECT_EQ(get("/state.json")->status, 200);
    EXPECT_EQ(screen->error(), std::nullopt);
}

}  // namespace
