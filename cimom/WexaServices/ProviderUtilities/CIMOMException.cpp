#include "CIMOMException.h"

CIMOMException::CIMOMException(const WXNString& where, const WXNString& message, int code)
    : WexaBaseException(WXNString("CIMOM"), where, WXNString(), message, code)
{
}

CIMOMException::CIMOMException(const CIMOMException& other) : WexaBaseException(other) {}

CIMOMException::~CIMOMException() {}

std::ostream& CIMOMException::operator<<(std::ostream& os) const
{
    // The stored where text, not getWhere(): an empty one stays empty.
    os << _where << ": " << _message << std::endl;
    return os;
}
