#pragma once
// The framework's exceptions. Error and its kinds carry a String message; BadOptionalAccess stands apart.
#include <exception>

#include "framework/core/text/string.hpp"

namespace hvn {

class Error {
public:
    explicit Error(StringView message) : m_message(message) {}
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    virtual ~Error() = default;

    const String& message() const noexcept { return m_message; }

private:
    String m_message;
};

// A subsystem could not be set up.
class EngineError : public Error {
public:
    using Error::Error;
};

// Text could not be parsed.
class ParseError : public Error {
public:
    using Error::Error;
};

class BadOptionalAccess : public std::exception {
public:
    const char* what() const noexcept override { return "Bad optional access"; }
};

} // namespace hvn
