#pragma once
// The game's three error types. Each carries a plain message (no prefix naming
// the type); only the main loop and the save-file loader catch them.
#include <exception>
#include <string>

class GenericException : public std::exception {
public:
    explicit GenericException(std::string message) : m_message(std::move(message)) {}
    ~GenericException() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// An argument or a file does not fit.
class InvalidArgumentException : public GenericException {
public:
    using GenericException::GenericException;
    ~InvalidArgumentException() override = default;
};

// The operation is not offered by this kind of object.
class InvalidFunctionException : public GenericException {
public:
    using GenericException::GenericException;
    ~InvalidFunctionException() override = default;
};
