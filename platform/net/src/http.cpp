/*
 * Fetches one web address with libcurl and hands back the body. HttpGet drives a single easy
 * handle through the multi interface, so that between short waits it can look at the cancel flag
 * and call the progress function on the calling thread. The callbacks collect the body and the
 * latest status line in a Transfer on HttpGet's stack. Every failure HttpGet detects leaves as an
 * HttpError, whose status is 0 unless a response had come.
 */
#include "net/http.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace net
{
namespace
{

// curl_easy_init would start the library by itself, but that is not thread-safe in every libcurl;
// call_once lets transfers begin on several threads at the same time.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM *m) const { curl_multi_cleanup(m); }
};

struct Transfer {
    std::string body;
    std::string statusLine; // of the last response (after redirects)
};

// libcurl takes a returned count other than the one it passed as a write error and ends the
// transfer, so the full count is returned.
size_t WriteBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<Transfer *>(user)->body.append(data, size * count);
    return size * count;
}

// libcurl passes one header line per call, the status line included. After a redirect a second
// status line arrives and replaces the first, so an error names the final response. The line end
// is cut off: "HTTP/1.1 404 Not Found\r\n" is kept as "HTTP/1.1 404 Not Found".
size_t ReadHeader(char *data, size_t size, size_t count, void *user)
{
    std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
            line.pop_back();
        static_cast<Transfer *>(user)->statusLine = line;
    }
    return size * count;
}

// Only the text is folded to lower case, so the prefix must be given in lower case.
bool StartsWithNoCase(const std::string &text, const char *prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::string WebAddress(const std::string &host, const std::string &path)
{
    if (host.empty())
        return {};
    std::string base = host;
    if (base.find("://") == std::string::npos)
        base = "https://" + base;
    // Exactly one slash joins host and path: "host/" with "list.txt" and "host" with "/list.txt"
    // both end in "host/list.txt". An empty path gives the host with a closing slash.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (path.empty() || path.front() != '/')
        base += '/';
    return base + path;
}

std::string HttpGet(const HttpRequest &request)
{
    if (request.url.empty())
        throw HttpError("No web address is set.", 0, false);
    InitCurlOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        throw HttpError("The network library could not start.", 0, false);
    CURL *h = easy.get();
    Transfer transfer;
    // libcurl writes its detailed message here; it starts zeroed so that an empty text later means
    // there was none.
    char errorText[CURL_ERROR_SIZE] = {};
    const bool secure = StartsWithNoCase(request.url, "https://");

    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https for plain http.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for timeouts, which would not be safe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Varnak");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    if (request.basicAuth) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        // Credentials go to the first host only, not to where a redirect points.
        curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
        if (!request.userName.empty() || !request.password.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, request.userName.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, request.password.c_str());
        }
    }

    curl_multi_add_handle(multi.get(), h);
    bool cancelled = false;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (request.cancel && request.cancel->load()) {
            cancelled = true;
            break;
        }
        if (request.progress) {
            curl_off_t received = 0, total = -1;
            curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &received);
            curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
            request.progress(received, total);
            // The progress function may itself have set the flag, for instance from a dialog's
            // button, so it is looked at again before the wait.
            if (request.cancel && request.cancel->load()) {
                cancelled = true;
                break;
            }
        }
        // Returns early when the network has something to do; the 50 ms limit bounds how long a
        // cancel or a progress call can wait on a silent connection.
        if (running)
            curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    CURLcode result = CURLE_OK;
    bool done = false;
    int queued = 0;
    // The result is read before the handle is removed, since removal also drops the handle's
    // queued message.
    while (CURLMsg *msg = curl_multi_info_read(multi.get(), &queued))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) {
            result = msg->data.result;
            done = true;
        }
    curl_multi_remove_handle(multi.get(), h);

    if (cancelled)
        throw HttpError("The transfer was cancelled.", 0, true);
    // Reached when curl_multi_perform failed and the loop broke off with no completion message.
    if (!done)
        throw HttpError("The transfer ended unexpectedly.", 0, false);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) {
        std::string text = errorText[0] ? errorText : curl_easy_strerror(result);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        throw HttpError(text, status, false);
    }
    // To libcurl a 404 is a completed transfer, so the status is judged here. The numbered text
    // serves a response whose status line was not captured.
    if (status < 200 || status > 299) {
        std::string text = transfer.statusLine.empty() ? "HTTP error " + std::to_string(status)
                                                       : transfer.statusLine;
        throw HttpError(text, status, false);
    }
    // The body is a member of a local, which return alone would copy; the move avoids that.
    return std::move(transfer.body);
}

} // namespace net
