#include "TavraException.h"

#include <string>

namespace tavra {

namespace {

std::string narrow(const WXNString& text)
{
    return text.isNull() ? std::string() : std::string(text.data(), text.length());
}

}  // namespace

TavraException::TavraException(const WXNString& where, const WXNString& message)
    : std::runtime_error(narrow(message)), where(where)
{
}

TavraException::TavraException(const TavraException& other)
    : std::runtime_error(other), where(other.where)
{
}

TavraException::~TavraException() noexcept {}

WXNString TavraException::getWhere() const
{
    return where;
}

void TavraException::throwException(const WXNString& where, const WXNString& message)
{
    const TavraException error(where, message);
    throw TavraException(error);
}

}  // namespace tavra
