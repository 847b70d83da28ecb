#include "CWXNCIMException.h"

CWXNCIMException::CWXNCIMException(const WXNString& message, int code)
    : WexaBaseException("CIM", WXNString(), WXNString(), message, code)
{
}

// Only the kind, message and code travel with a copy.
CWXNCIMException::CWXNCIMException(const CWXNCIMException& other)
    : WexaBaseException(other._type, WXNString(), WXNString(), other._message, other._code)
{
}

CWXNCIMException::~CWXNCIMException() {}
