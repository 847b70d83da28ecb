#include "WexaBaseException.h"

#include "IWexaObject.h"
#include "WXNValSlist.h"
#include "dv_si_error.h"

WexaBaseException::WexaBaseException() : _code(0), _instances(nullptr)
{
}

WexaBaseException::WexaBaseException(const WXNString& type, const WXNString& where,
                                     const WXNString& who, const WXNString& message,
                                     int32_t code)
    : _type(type), _where(where), _who(who), _message(message), _code(code), _instances(nullptr)
{
}

WexaBaseException::WexaBaseException(const WXNString& type, const WXNString& where,
                                     const WXNString& who, const WXNString& message,
                                     int32_t code, const InstanceListPtr& instances)
    : _type(type), _where(where), _who(who), _message(message), _code(code),
      _instances(new InstanceListPtr(instances))
{
}

WexaBaseException::WexaBaseException(const WexaBaseException& other)
    : _type(other._type), _where(other._where), _who(other._who), _message(other._message),
      _code(other._code), _instances(nullptr)
{
    if (other._instances)
        _instances = new InstanceListPtr(*other._instances);
}

WexaBaseException& WexaBaseException::operator=(const WexaBaseException& other)
{
    if (this == &other)
        return *this;
    InstanceListPtr* instances = other._instances ? new InstanceListPtr(*other._instances) : nullptr;
    _type = other._type;
    _where = other._where;
    _who = other._who;
    _message = other._message;
    _code = other._code;
    delete _instances;
    _instances = instances;
    return *this;
}

WexaBaseException::~WexaBaseException()
{
    delete _instances;
}

WXNString WexaBaseException::getType() const
{
    return _type.isNull() ? WXNString("UnKnown") : _type;
}

WXNString WexaBaseException::getWhere() const
{
    return _where.isNull() ? WXNString("CIMOM") : _where;
}

WXNString WexaBaseException::getWho() const
{
    return _who.isNull() ? WXNString("CIMOM") : _who;
}

WXNString WexaBaseException::getMessage() const
{
    return _message;
}

int32_t WexaBaseException::getCode() const
{
    return _code;
}

WexaBaseException::InstanceListPtr WexaBaseException::getInstances() const
{
    return _instances ? *_instances : InstanceListPtr();
}

WXNString WexaBaseException::getErrorText(int32_t errorCode)
{
    return WXNString(dv_si_strerror(errorCode));
}
