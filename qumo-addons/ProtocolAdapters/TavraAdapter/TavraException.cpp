#include "TavraException.h"

#include <string>

namespace tavra {

namespace {

std::string narrow(const WXNString& text)
{
    return text.isNull() ? std::string() : std::string(text.data(), text.length());
}

}  // namespace

TavraException::TavraException(const WXNString& where, const WXNString& message, int cimStatus,
                               int httpStatus)
    : std::runtime_error(narrow(message)), where(where), cimStatus(cimStatus), httpStatus(httpStatus)
{
}

TavraException::TavraException(const TavraException& other)
    : std::runtime_error(other), where(other.where), cimStatus(other.cimStatus),
      httpStatus(other.httpStatus)
{
}

TavraException::~TavraException() noexcept {}

WXNString TavraException::getWhere() const
{
    return where;
}

void TavraException::throwException(const WXNString& where, const WXNString& message)
{
    throw TavraException(where, message);
}

void TavraException::throwException(const WXNString& where, const WXNString& message, int cimStatus)
{
    throw TavraException(where, message, cimStatus);
}

void TavraException::throwNotAcceptable(const WXNString& where, const WXNString& message)
{
    throw TavraException(where, message, CIM_ERR_NOT_SUPPORTED, 406);
}

}  // namespace tavra
