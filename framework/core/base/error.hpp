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

// The system could not look at or use a path: a link loop, a folder that cannot be read, a name
// too long. The message names the part of the path at fault (FileSystem::DescribeFailure).
class FileSystemError : public Error {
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
