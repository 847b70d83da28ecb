// com::vantor::pelk::tirsa::api::Exception and its subclasses: every failure
// of the object layer. An exception carries a reason code, an ErrorClass, an
// ErrorFamily (the CIM status number of the same meaning), ErrorFlags, a
// location code, a detail text and the call-marker trace of the thread that
// made it. Exceptions are values: thrown by value, caught by reference,
// copied to the heap by clone (the caller owns the copy) and thrown again
// with their own class by raise. Nothing is shared between threads.
#ifndef COM_VANTOR_PELK_TIRSA_API_EXCEPTION_H
#define COM_VANTOR_PELK_TIRSA_API_EXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/type/Cloneable.h"
#include "com/vantor/pelk/bexl/type/Raiseable.h"

namespace com::vantor::pelk::tirsa::api {

class Instance;

enum ErrorClass : uint8_t {
    ERROR_CLASS_UNKNOWN = 0,
    ERROR_CLASS_OTHER = 1,
    ERROR_CLASS_COMM = 2,
    ERROR_CLASS_QOS = 3,
    ERROR_CLASS_SOFTWARE = 4,
    ERROR_CLASS_HARDWARE = 5,
    ERROR_CLASS_ENVIRON = 6,
    ERROR_CLASS_SECURITY = 7,
    ERROR_CLASS_RESOURCE_EXHAUSTED = 8,
    ERROR_CLASS_RESOURCE_UNAVAILABLE = 9,
    ERROR_CLASS_UNSUPPORTED_OPERATION = 10,
    ERROR_CLASS_NEXT = 11,
    ERROR_CLASS_MIN = 0,
    ERROR_CLASS_MAX = 10,
    ERROR_CLASS_COUNT = 11
};

enum ErrorFamily : uint8_t {
    ERROR_FAMILY_UNKNOWN = 0,
    ERROR_FAMILY_OTHER = 1,
    ERROR_FAMILY_FAILED = 1,
    ERROR_FAMILY_INTERNAL = 1,
    ERROR_FAMILY_LOGICAL = 1,
    ERROR_FAMILY_ACCESS_DENIED = 2,
    ERROR_FAMILY_INVALID_NAMESPACE = 3,
    ERROR_FAMILY_INVALID_PARAMETER = 4,
    ERROR_FAMILY_INVALID_CLASS = 5,
    ERROR_FAMILY_NOT_FOUND = 6,
    ERROR_FAMILY_NOT_SUPPORTED = 7,
    ERROR_FAMILY_CLASS_HAS_DEPENDENTS = 8,
    ERROR_FAMILY_CLASS_HAS_INSTANCES = 9,
    ERROR_FAMILY_INVALID_SUPERCLASS = 10,
    ERROR_FAMILY_ALREADY_EXISTS = 11,
    ERROR_FAMILY_NO_SUCH_PROPERTY = 12,
    ERROR_FAMILY_TYPE_MISMATCH = 13,
    ERROR_FAMILY_QUERY_INVALID_LANGUAGE = 14,
    ERROR_FAMILY_QUERY_INVALID = 15,
    ERROR_FAMILY_OPERATION_NOT_AVAILABLE = 16,
    ERROR_FAMILY_OPERATION_NOT_FOUND = 17,
    ERROR_FAMILY_RESPONSE_UNEXPECTED = 18,
    ERROR_FAMILY_RESPONSE_INVALID = 19,
    ERROR_FAMILY_NAMESPACE_NOT_EMPTY = 20,
    ERROR_FAMILY_NEXT = 21,
    ERROR_FAMILY_MIN = 0,
    ERROR_FAMILY_MAX = 20,
    ERROR_FAMILY_COUNT = 21
};

typedef uint16_t ErrorFlags;
const ErrorFlags ERROR_FLAG_TRANSIENT = 1;
const ErrorFlags ERROR_FLAG_FATAL = 2;
const ErrorFlags ERROR_FLAG_LOGICAL = 32768;

// The enumerator's own name; "ERROR_CLASS_UNDEFINED", "ERROR_FAMILY_UNDEFINED"
// for values without one. A flag set gives the name of its first named bit
// (transient, fatal, logical), "ERROR_FLAG_UNDEFINED" when none is set.
const char* getErrorClassName(ErrorClass error_class);
const char* getErrorFamilyName(ErrorFamily error_family);
const char* getErrorFlagName(ErrorFlags error_flags);

class Exception : public std::exception,
                  public bexl::sys::StackTrace,
                  public bexl::type::Cloneable,
                  public bexl::type::Raiseable {
public:
    typedef std::string String;
    static const char* const CLASS_NAME;  // "Exception"

    // Without a trace argument the calling thread's markers are captured.
    Exception(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
              ErrorFlags error_flags, uint32_t location_code, const char* detail_text);
    Exception(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
              ErrorFlags error_flags, uint32_t location_code, const String& detail_text);
    Exception(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
              ErrorFlags error_flags, uint32_t location_code, const char* detail_text,
              const bexl::sys::StackTrace& trace);
    Exception(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
              ErrorFlags error_flags, uint32_t location_code, const String& detail_text,
              const bexl::sys::StackTrace& trace);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    uint32_t reason() const { return reason_code; }
    uint32_t location() const { return location_code; }
    ErrorFlags flags() const { return error_flags; }
    ErrorClass classification() const { return error_class; }
    ErrorFamily family() const { return error_family; }

    // "C:class F:family R:reason X:flag,... L:location detail", each part
    // only when its field is set.
    const char* what() const noexcept override;
    virtual const char* detail() const noexcept;
    // The label of the innermost marker open when the exception was made.
    virtual const char* where() const noexcept;
    bexl::type::Cloneable* clone(bool deep) const override;
    [[noreturn]] void raise() const override;

protected:
    // Replaces every field, the trace included, and rebuilds the text.
    void assign(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
                ErrorFlags error_flags, uint32_t location_code, const String& detail_text,
                const bexl::sys::StackTrace& trace);

private:
    friend class LogicException;
    friend class MultiException;

    // The detail as held, embedded zero bytes included.
    String detailText() const { return what_message.substr(detail_offset); }
    void format_what_message(const char* detail_text, size_t detail_length);

    uint32_t reason_code;
    uint32_t location_code;
    ErrorFlags error_flags;
    ErrorClass error_class;
    ErrorFamily error_family;
    size_t detail_offset;
    String what_message;
};

class LogicException : public Exception {
public:
    static const char* const CLASS_NAME;  // "LogicException"

    // ERROR_FLAG_LOGICAL is added to the flags given.
    LogicException(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
                   ErrorFlags error_flags, uint32_t location_code, const char* detail_text);
    LogicException(uint32_t reason_code, ErrorClass error_class, ErrorFamily error_family,
                   ErrorFlags error_flags, uint32_t location_code, const String& detail_text);
    explicit LogicException(const Exception& other);
    LogicException(const LogicException& other);
    LogicException& operator=(const Exception& other);
    LogicException& operator=(const LogicException& other);
    ~LogicException() override;

    bexl::type::Cloneable* clone(bool deep) const override;
    [[noreturn]] void raise() const override;
};

// An exception that also carries the instances an operation over several
// instances failed on.
class MultiException : public Exception {
public:
    typedef bexl::mem::RcoRef<Instance> InstanceRef;
    typedef std::vector<InstanceRef> InstanceVector;
    static const char* const CLASS_NAME;  // "MultiException"

    MultiException();
    MultiException(const MultiException& other);
    MultiException(const Exception& other, const InstanceRef& instance);
    MultiException(const Exception& other, const InstanceVector& instances);
    // Reason 0, ERROR_CLASS_SOFTWARE, no flags, location 0.
    MultiException(ErrorFamily error_family, const String& description,
                   const InstanceRef& instance);
    MultiException(ErrorFamily error_family, const String& description,
                   const InstanceVector& instances);
    MultiException& operator=(const MultiException& other);
    ~MultiException() override;

    // Replaces family and detail and takes a new trace; the rest stays.
    virtual MultiException& set(ErrorFamily error_family, const String& description);
    virtual const InstanceVector& getInstances() const;
    virtual bool hasInstances() const;
    virtual InstanceVector& getInstances();
    virtual MultiException& addInstance(const InstanceRef& instance);
    virtual MultiException& addInstances(const InstanceVector& more);
    virtual MultiException& addInstances(const MultiException& other);
    // Empties the list only.
    virtual MultiException& clear();
    virtual MultiException& operator+=(const InstanceRef& instance);
    virtual MultiException& operator+=(const InstanceVector& more);
    virtual MultiException& operator+=(const MultiException& other);
    virtual MultiException operator+(const MultiException& other) const;
    virtual MultiException operator+(const InstanceVector& more) const;
    virtual MultiException operator+(const InstanceRef& instance) const;

    bexl::type::Cloneable* clone(bool deep) const override;
    // A family of 0 becomes ERROR_FAMILY_FAILED first.
    [[noreturn]] void raise() const override;

private:
    InstanceVector instances;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
