#pragma once
// The one exception type of the program: every step that cannot go on throws it with the
// text the user is shown.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string &message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A failure the user has been told of already, in other words (a reader's own box): it ends
// the step as any failure does, and the handlers that show failures show nothing for it.
class AlreadyTold : public Exception {
public:
    using Exception::Exception;
};

// A text that is not a number where a number was needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
