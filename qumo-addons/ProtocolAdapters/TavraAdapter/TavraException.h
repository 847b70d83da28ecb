// tavra::TavraException: a request error of the REST adapter. It names the
// place of the failure ("Class::method") and carries the message for the
// client; the adapter answers it with an error document.
//
// Ownership: a value; copies share nothing.
#ifndef TAVRA_TAVRA_EXCEPTION_H
#define TAVRA_TAVRA_EXCEPTION_H

#include <stdexcept>

#include "WXNString.h"

namespace tavra {

class TavraException : public std::runtime_error {
public:
    TavraException(const WXNString& where, const WXNString& message);
    TavraException(const TavraException& other);
    ~TavraException() noexcept override;

    WXNString getWhere() const;

    [[noreturn]] static void throwException(const WXNString& where, const WXNString& message);

private:
    TavraException& operator=(const TavraException&) = delete;

    WXNString where;
};

}  // namespace tavra

#endif
