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

// A text that is not a number where a number was needed.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
