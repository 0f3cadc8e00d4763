/*
 * Runs a listening socket and one background thread that takes a client, reads its request,
 * answers it and closes the connection before taking the next. The test's thread sets routes, lets
 * held answers go and reads the log of requests, while the server thread looks up routes and fills
 * that log; a mutex guards what they share, and a condition variable wakes the test's waits. A
 * route has to be set before its request arrives, since an unknown path is answered with 404.
 */
#pragma once
// A small HTTP server on the loopback interface for tests of network steps: it serves fixed
// responses by path, can insist on basic-authentication credentials, and can hold a response
// back or stall in the middle of the body until it is released or stopped. One connection at a
// time, on its own thread.
#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
  public:
    enum class Mode {
        Normal,
        HoldUntilReleased, // nothing is sent until Release(), then the whole response
        StallMidBody,      // the headers and half the body, then nothing until stopped
    };
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string body;
        Mode mode = Mode::Normal;
        std::string credentials; // "user:password" the request must carry, else 401
    };
    struct Request {
        std::string path;
        std::string authorization; // the header's value, empty when none came
    };

    LoopbackHttpServer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers in parallel tests do not collide;
        // getsockname then tells which one it was.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener_, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        // Started last, when the socket already listens and every member is initialised, so a
        // client may connect as soon as the constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer()
    {
        {
            // Set under the lock so that Serve and WaitFor, which read it under the same lock, end
            // their loops. The listener is closed only after the join, because Serve polls it
            // until then.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
        ::close(listener_);
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Replaces an earlier response for the same path. The path is compared with the request's
    // whole target, so a query string is part of the key.
    void Route(const std::string &path, Response response)
    {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(response);
    }
    void Release()
    {
        {
            // The flag is never cleared: after one release, later held responses go out at once.
            // It does not end a StallMidBody response.
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    std::vector<Request> Requests() const
    {
        // Returns a copy, so the caller can go through it while the server thread adds more.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Waits until `count` requests have come, at most `seconds`.
    bool WaitForRequests(size_t count, int seconds = 20)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(seconds),
                                 [&] { return requests_.size() >= count; });
    }
    // Waits until the connection of the last request was closed, by either side.
    bool WaitForIdle(int seconds = 20)
    {
        // Also true before any request has come, so wait for the request first and then for idle.
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return !busy_; });
    }

  private:
    void Serve()
    {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stop_)
                    return;
            }
            // The 50 ms limit brings the loop back to the stop_ check when no client connects.
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0)
                continue;
            Handle(client);
            ::close(client);
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            changed_.notify_all();
        }
    }

    // False when the client went away or the server stops.
    bool WaitFor(int client, bool untilReleased)
    {
        // Polls in 20 ms steps with the mutex unlocked, so Release, the destructor and the log
        // stay usable meanwhile. MSG_PEEK leaves any bytes in the socket; a result of 0 means the
        // client closed its end.
        std::unique_lock lock(mutex_);
        for (;;) {
            if (stop_ || (untilReleased && released_))
                return !stop_;
            lock.unlock();
            pollfd p{client, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 20) > 0 && ::recv(client, &c, 1, MSG_PEEK) <= 0)
                return false;
            lock.lock();
        }
    }

    void Handle(int client)
    {
        std::string head;
        char buffer[4096];
        // A request may come in several pieces, so reading goes on to the blank line that ends the
        // headers. A client silent for 5 seconds is dropped unrecorded.
        while (head.find("\r\n\r\n") == std::string::npos) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<size_t>(n));
        }
        Request request;
        const size_t space = head.find(' ');
        // For "GET /a.txt HTTP/1.1" the spaces are at 3 and 10, so 6 characters from position 4
        // give "/a.txt".
        request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        const size_t auth = head.find("\r\nAuthorization: ");
        if (auth != std::string::npos) {
            // 17 is the length of the searched text, its leading line break included.
            const size_t from = auth + 17;
            request.authorization = head.substr(from, head.find("\r\n", from) - from);
        }
        Response response;
        {
            // Busy is set together with the log entry, so whoever sees the request also sees the
            // connection as open. The response is copied, which lets the lock go before any
            // waiting or sending.
            std::lock_guard lock(mutex_);
            busy_ = true;
            requests_.push_back(request);
            auto route = routes_.find(request.path);
            if (route == routes_.end())
                response = {404, "Not Found", "no such file", Mode::Normal, {}};
            else
                response = route->second;
        }
        changed_.notify_all();
        // Checked before the mode, so a refused login is answered at once even on a held route; it
        // is in the log all the same.
        if (!response.credentials.empty() &&
            request.authorization !=
                "Basic " + QByteArray::fromStdString(response.credentials).toBase64().toStdString())
            response = {401, "Unauthorized", "login refused", Mode::Normal, {}};
        if (response.mode == Mode::HoldUntilReleased && !WaitFor(client, true))
            return;
        // The length is that of the whole body even when stalling, so the client goes on expecting
        // the other half.
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
                          "\r\nContent-Length: " + std::to_string(response.body.size()) +
                          "\r\nConnection: close\r\n";
        if (response.status == 401)
            out += "WWW-Authenticate: Basic realm=\"members\"\r\n";
        out += "\r\n";
        if (response.mode == Mode::StallMidBody) {
            out += response.body.substr(0, response.body.size() / 2);
            Send(client, out);
            WaitFor(client, false);
            return;
        }
        Send(client, out + response.body);
    }

    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // connection into an error instead of a SIGPIPE that would end the test program.
    static void Send(int client, const std::string &data)
    {
        size_t sent = 0;
        while (sent < data.size()) {
            const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Response> routes_;
    std::vector<Request> requests_;
    bool stop_ = false;
    bool released_ = false;
    bool busy_ = false;
};
