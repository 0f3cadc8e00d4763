// HTTP GET against a server on the loopback interface: bodies, refused logins, missing files,
// stalled and cancelled transfers, and the credentials kept out of every message.
#include "net/http.h"
#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using net::HttpError;
using net::HttpGet;
using net::HttpRequest;

namespace
{

HttpRequest To(const LoopbackHttpServer &server, const std::string &path)
{
    HttpRequest r;
    r.url = server.Base() + path;
    r.connectTimeoutSeconds = 5;
    r.stallTimeoutSeconds = 5;
    return r;
}

} // namespace

TEST(HttpGet, OutcomesByResponse)
{
    LoopbackHttpServer server;
    server.Route("/zv.ini", {200, "OK", "[x]\r\nVersion = 2.0.4.0\r\n", {}, {}});
    server.Route("/members.ini", {200, "OK", "members only", {}, "abcde:12345678"});
    struct Case {
        const char *what;
        std::string path, user, password;
        bool ok;
        std::string bodyOrMessage;
        long status;
    } cases[] = {
        {"plain file", "/zv.ini", "", "", true, "[x]\r\nVersion = 2.0.4.0\r\n", 200},
        {"right login", "/members.ini", "abcde", "12345678", true, "members only", 200},
        {"wrong password", "/members.ini", "abcde", "wrong-pw", false, "HTTP/1.1 401 Unauthorized",
         401},
        {"no login", "/members.ini", "", "", false, "HTTP/1.1 401 Unauthorized", 401},
        {"missing file", "/none.zip", "", "", false, "HTTP/1.1 404 Not Found", 404},
    };
    for (const Case &c : cases) {
        HttpRequest r = To(server, c.path);
        r.basicAuth = true;
        r.userName = c.user;
        r.password = c.password;
        try {
            const std::string body = HttpGet(r);
            EXPECT_TRUE(c.ok) << c.what;
            EXPECT_EQ(body, c.bodyOrMessage) << c.what;
        } catch (const HttpError &e) {
            EXPECT_FALSE(c.ok) << c.what;
            EXPECT_EQ(e.Message(), c.bodyOrMessage) << c.what;
            EXPECT_EQ(e.Status(), c.status) << c.what;
            EXPECT_FALSE(e.Cancelled()) << c.what;
            if (!c.password.empty()) {
                EXPECT_EQ(e.Message().find(c.password), std::string::npos) << c.what;
            }
        }
    }
    // Credentials travel in the header only, and only when they were given.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].authorization, "Basic YWJjZGU6MTIzNDU2Nzg=");
    EXPECT_EQ(requests[1].path, "/members.ini");
    EXPECT_TRUE(requests[3].authorization.empty());
}

TEST(HttpGet, StalledTransferEndsWithAnError)
{
    LoopbackHttpServer server;
    server.Route("/rf1/rotations.zip",
                 {200, "OK", std::string(1000, 'x'), LoopbackHttpServer::Mode::StallMidBody, {}});
    HttpRequest r = To(server, "/rf1/rotations.zip");
    r.stallTimeoutSeconds = 1;
    int calls = 0;
    std::int64_t lastReceived = 0, lastTotal = 0;
    r.progress = [&](std::int64_t received, std::int64_t total) {
        ++calls;
        lastReceived = received;
        lastTotal = total;
    };
    try {
        HttpGet(r);
        FAIL() << "a stalled transfer succeeded";
    } catch (const HttpError &e) {
        EXPECT_FALSE(e.Cancelled());
        EXPECT_NE(e.Message().find("too slow"), std::string::npos) << e.Message();
    }
    EXPECT_GT(calls, 0);
    EXPECT_EQ(lastReceived, 500);
    EXPECT_EQ(lastTotal, 1000);
}

TEST(HttpGet, CancelFromAnotherThreadEndsTheTransfer)
{
    LoopbackHttpServer server;
    server.Route("/zv.ini", {200, "OK", "late", LoopbackHttpServer::Mode::HoldUntilReleased, {}});
    std::atomic<bool> cancel{false};
    HttpRequest r = To(server, "/zv.ini");
    r.stallTimeoutSeconds = 600;
    r.cancel = &cancel;
    std::thread canceller([&] {
        server.WaitForRequests(1);
        cancel = true;
    });
    try {
        HttpGet(r);
        ADD_FAILURE() << "a cancelled transfer succeeded";
    } catch (const HttpError &e) {
        EXPECT_TRUE(e.Cancelled());
        EXPECT_EQ(e.Message(), "The transfer was cancelled.");
    }
    canceller.join();
    EXPECT_TRUE(server.WaitForIdle()); // the connection was closed by the client
}

TEST(HttpGet, NoServerAndNoAddress)
{
    int port;
    {
        LoopbackHttpServer gone;
        port = std::stoi(gone.Base().substr(gone.Base().rfind(':') + 1));
    }
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/zv.ini";
    r.basicAuth = true;
    r.userName = "abcde";
    r.password = "12345678";
    try {
        HttpGet(r);
        ADD_FAILURE();
    } catch (const HttpError &e) {
        EXPECT_EQ(e.Status(), 0);
        EXPECT_FALSE(e.Message().empty());
        EXPECT_EQ(e.Message().find("12345678"), std::string::npos);
    }
    EXPECT_THROW(HttpGet(HttpRequest{}), HttpError);
}

TEST(WebAddress, BareHostsGoOverHttps)
{
    struct Case {
        const char *host, *path, *address;
    } cases[] = {
        {"updates.example.com", "/zv.ini", "https://updates.example.com/zv.ini"},
        {"updates.example.com/", "rf1/rotations.zip",
         "https://updates.example.com/rf1/rotations.zip"},
        {"http://127.0.0.1:8080", "/rf1/rotations.zip", "http://127.0.0.1:8080/rf1/rotations.zip"},
        {"HTTPS://Example.com", "/a", "HTTPS://Example.com/a"},
        {"", "/zv.ini", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(net::WebAddress(c.host, c.path), c.address) << c.host;
}

TEST(HttpGet, RefusesOtherSchemes)
{
    HttpRequest r;
    r.url = "file:///etc/hostname";
    EXPECT_THROW(HttpGet(r), HttpError);
}
