#include "CQLQueryException.h"

CQLQueryException::CQLQueryException(const WXNString& where, const WXNString& message, int code)
    : WexaBaseException("CQL", where, "", message, code)
{
}

CQLQueryException::CQLQueryException(const CQLQueryException& other) : WexaBaseException(other) {}

CQLQueryException::~CQLQueryException() {}
