#include "ConfigValueException.h"

ConfigValueException::ConfigValueException(const WXNString& message)
    : WexaBaseException(WXNString(), WXNString("ConfigValue"), WXNString(), message, 0)
{
}

ConfigValueException::ConfigValueException(const ConfigValueException& other)
    : WexaBaseException(other)
{
}

ConfigValueException::~ConfigValueException()
{
}

WXNString ConfigValueException::errorString() const
{
    return getMessage();
}
