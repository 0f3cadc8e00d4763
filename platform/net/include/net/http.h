#pragma once
// HTTP GET of one address. The transfer runs on the calling thread; it can be cancelled from
// any thread through a flag, and it ends with an error when the connection cannot be made in
// time or when the data stop coming. Certificates are always checked for https addresses.
#include "core/error.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace net
{

struct HttpRequest {
    std::string url;
    // HTTP basic authentication; the name and password go in the request's header only, never
    // into the address, a message or a log.
    bool basicAuth = false;
    std::string userName;
    std::string password;
    long connectTimeoutSeconds = 30;
    // The transfer fails when less than one byte a second arrived for this long.
    long stallTimeoutSeconds = 30;
    // Set (from any thread) to end the transfer.
    const std::atomic<bool> *cancel = nullptr;
    // Called on the calling thread between waits for the network, about every 50 ms, with the
    // bytes received so far and the announced total (-1 when unknown). A dialog keeps itself
    // responsive here.
    std::function<void(std::int64_t received, std::int64_t total)> progress;
};

class HttpError : public Exception
{
  public:
    HttpError(const std::string &message, long status, bool cancelled)
        : Exception(message), status_(status), cancelled_(cancelled)
    {
    }
    // The response's status code; 0 when no response came.
    long Status() const { return status_; }
    bool Cancelled() const { return cancelled_; }

  private:
    long status_;
    bool cancelled_;
};

// The response body of a successful (2xx) GET. Throws HttpError with the transfer's own
// message: the failure to connect, the response's status line ("HTTP/1.1 401 Unauthorized"),
// the stall, or "The transfer was cancelled.".
std::string HttpGet(const HttpRequest &request);

// The address of a path on a web host setting. A bare host name ("updates.example.com") is
// reached over https; a setting that names its scheme ("http://127.0.0.1:8080") keeps it.
// An empty host gives an empty address.
std::string WebAddress(const std::string &host, const std::string &path);

} // namespace net
