#include "WXNSNMPException.h"

WXNSNMPException::WXNSNMPException(const WXNString& message, int code)
    : WexaBaseException("SNMP", WXNString(), WXNString(), message, code)
{
}
