// The failure of a ConfigValue conversion that its kind does not allow. The
// configuration manager's typed getters turn it into a false result; the
// settings writers let it pass. Thrown by value.
#ifndef QUMO_CONFIG_VALUE_EXCEPTION_H
#define QUMO_CONFIG_VALUE_EXCEPTION_H

#include "WXNString.h"
#include "WexaBaseException.h"

class ConfigValueException : public WexaBaseException
{
public:
    explicit ConfigValueException(const WXNString& message);
    ConfigValueException(const ConfigValueException& other);
    virtual ~ConfigValueException();

    WXNString errorString() const;

private:
    ConfigValueException& operator=(const ConfigValueException&);
};

#endif
