// The toolkit's exception family. Every exception carries a type name, the
// function, source file and line of the throw, an optional message and four
// optional details ("FileName", "OperationName", "SystemMessage",
// "SystemError"), each read through a virtual accessor.
#ifndef KESPA_EXCEPTIONS_H
#define KESPA_EXCEPTIONS_H

#include <exception>
#include <map>
#include <string>

namespace KESPA {
namespace EXCEPTIONS {

class KespaException : public std::exception {
public:
    // A null message, function or file leaves that part absent.
    KespaException(const std::string& type, const char* message, const char* file, int line,
                   const char* function);
    ~KespaException() override;

    virtual std::string getTypeName() const { return _type; }
    virtual const char* getFunctionName() const { return _hasFunction ? _function.c_str() : nullptr; }
    virtual const char* getSourceFile() const { return _hasFile ? _file.c_str() : nullptr; }
    virtual int getSourceLine() const { return _line; }
    // Null when the exception has no message.
    virtual const char* getMessageText() const { return _hasMessage ? _message.c_str() : nullptr; }
    // Empty when the detail is absent.
    virtual std::string getDetail(const std::string& key) const;
    const char* what() const noexcept override { return _message.c_str(); }

    void setDetail(const std::string& key, const std::string& value);

private:
    std::string _type;
    std::string _message;
    std::string _function;
    std::string _file;
    int _line;
    bool _hasMessage;
    bool _hasFunction;
    bool _hasFile;
    std::map<std::string, std::string> _details;
};

#define KESPA_DECLARE_EXCEPTION(Name)                                                              \
    class Name : public KespaException {                                                           \
    public:                                                                                        \
        Name(const std::string& message, const char* file, int line, const char* function)         \
            : KespaException(#Name, message.c_str(), file, line, function) {}                      \
                                                                                                   \
    protected:                                                                                     \
        Name(const std::string& type, const char* message, const char* file, int line,             \
             const char* function)                                                                 \
            : KespaException(type, message, file, line, function) {}                               \
    }

KESPA_DECLARE_EXCEPTION(IOException);
KESPA_DECLARE_EXCEPTION(ObjectAlreadyExistsException);
KESPA_DECLARE_EXCEPTION(AccessDeniedException);
KESPA_DECLARE_EXCEPTION(InvalidArgumentException);
KESPA_DECLARE_EXCEPTION(PolicyException);
KESPA_DECLARE_EXCEPTION(UnexpectedException);
KESPA_DECLARE_EXCEPTION(ClassCastException);
KESPA_DECLARE_EXCEPTION(AuthenticationException);
// An account that a directory holds more than once.
KESPA_DECLARE_EXCEPTION(LogicException);

#undef KESPA_DECLARE_EXCEPTION

// fileName, systemError (-1: none), systemMessage, message, where.
class NullPointerException : public KespaException {
public:
    NullPointerException(const std::string& fileName, int systemError,
                         const std::string& systemMessage, const char* message, const char* file,
                         int line, const char* function);
};

// fileName, operationName, systemError (-1: none), systemMessage, message,
// where.
class OperationFailedException : public KespaException {
public:
    OperationFailedException(const std::string& fileName, const char* operationName,
                             int systemError, const char* systemMessage, const char* message,
                             const char* file, int line, const char* function);
};

// fileName, objectName, objectType, systemError (-1: none), systemMessage,
// message, where.
class ObjectNotFoundException : public KespaException {
public:
    ObjectNotFoundException(const std::string& fileName, const std::string& objectName,
                            const char* objectType, int systemError, const char* systemMessage,
                            const char* message, const char* file, int line, const char* function);
    ObjectNotFoundException(const std::string& message, const char* file, int line,
                            const char* function);
    std::string getObjectName() const { return _objectName; }
    std::string getObjectType() const { return _objectType; }

private:
    std::string _objectName;
    std::string _objectType;
};

}  // namespace EXCEPTIONS
}  // namespace KESPA

// Throws a toolkit exception of the given kind with the place of the throw.
#define KESPA_THROW(Kind, message) \
    throw ::KESPA::EXCEPTIONS::Kind((message), __FILE__, __LINE__, __func__)

#endif
