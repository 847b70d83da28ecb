#include "CWXNCIMFailoverException.h"

CWXNCIMFailoverException::CWXNCIMFailoverException(const WXNString& message, int code)
    : WexaBaseException("CIM", WXNString(), WXNString(), message, code),
      _peerType("CIM"),
      _peerMessage(message),
      _peerCode(code),
      _peerInfoValid(false)
{
}

CWXNCIMFailoverException::CWXNCIMFailoverException(const WXNString& message, int code,
                                                   const WXNString& peerMessage, int peerCode)
    : WexaBaseException("CIM", WXNString(), WXNString(), message, code),
      _peerType("CIM"),
      _peerMessage(peerMessage),
      _peerCode(peerCode),
      _peerInfoValid(true)
{
}

CWXNCIMFailoverException::CWXNCIMFailoverException(const CWXNCIMFailoverException& other)
    : WexaBaseException(other),
      _peerType(other._peerType),
      _peerWhere(other._peerWhere),
      _peerWho(other._peerWho),
      _peerMessage(other._peerMessage),
      _peerCode(other._peerCode),
      _peerInfoValid(other._peerInfoValid)
{
}

CWXNCIMFailoverException& CWXNCIMFailoverException::operator=(const CWXNCIMFailoverException& other)
{
    if (this != &other) {
        WexaBaseException::operator=(other);
        _peerType = other._peerType;
        _peerWhere = other._peerWhere;
        _peerWho = other._peerWho;
        _peerMessage = other._peerMessage;
        _peerCode = other._peerCode;
        _peerInfoValid = other._peerInfoValid;
    }
    return *this;
}

CWXNCIMFailoverException::~CWXNCIMFailoverException() {}

WXNString CWXNCIMFailoverException::getPeerType() const
{
    return _peerType.length() == 0 ? WXNString("UnKnown") : _peerType;
}

WXNString CWXNCIMFailoverException::getPeerWhere() const
{
    return _peerWhere.length() == 0 ? WXNString("CIMOM") : _peerWhere;
}

WXNString CWXNCIMFailoverException::getPeerWho() const
{
    return _peerWho.length() == 0 ? WXNString("CIMOM") : _peerWho;
}
