// tavra::TavraException: a request error of the REST adapter. It names the
// place of the failure ("Class::method"), carries the message for the
// client and the CIM status its error document gives: by default
// CIM_ERR_INVALID_PARAMETER, a request the protocol cannot read as it
// stands. The HTTP status is the one the writer maps the CIM status to,
// unless the error names another (406: no representation the client
// accepts); the adapter answers it with an error document.
//
// Ownership: a value; copies share nothing.
#ifndef TAVRA_TAVRA_EXCEPTION_H
#define TAVRA_TAVRA_EXCEPTION_H

#include <stdexcept>

#include "WXNCIMStatus.h"
#include "WXNString.h"

namespace tavra {

class TavraException : public std::runtime_error {
public:
    // httpStatus 0: the one the CIM status maps to.
    TavraException(const WXNString& where, const WXNString& message,
                   int cimStatus = CIM_ERR_INVALID_PARAMETER, int httpStatus = 0);
    TavraException(const TavraException& other);
    ~TavraException() noexcept override;

    WXNString getWhere() const;
    int getCimStatus() const { return cimStatus; }
    int getHttpStatus() const { return httpStatus; }

    [[noreturn]] static void throwException(const WXNString& where, const WXNString& message);
    [[noreturn]] static void throwException(const WXNString& where, const WXNString& message,
                                            int cimStatus);
    // 406 with CIM_ERR_NOT_SUPPORTED: the answer would be in no media type
    // the request's Accept header takes.
    [[noreturn]] static void throwNotAcceptable(const WXNString& where, const WXNString& message);

private:
    TavraException& operator=(const TavraException&) = delete;

    WXNString where;
    int cimStatus;
    int httpStatus;
};

}  // namespace tavra

#endif
