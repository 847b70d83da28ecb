// WXNHTTPFormParameter: one decoded name and value pair of a URL-encoded
// form. A plain value; copies are independent.
#ifndef WXN_HTTP_FORM_PARAMETER_H
#define WXN_HTTP_FORM_PARAMETER_H

#include <cstdint>

#include "WXNString.h"

class WXNHTTPFormParameter {
public:
    WXNHTTPFormParameter(const WXNString& name, const WXNString& value)
        : _name(name), _value(value)
    {
    }

    WXNString getName() const { return _name; }
    WXNString getValue() const { return _value; }
    // The decimal prefix of the value (atoi); 0 when there is none.
    int getValueAsInt() const;
    uint32_t getValueAsUInt() const;
    // True for "true", "yes", "on" and "1" (any letter case), false for
    // every other value.
    bool getValueAsBoolean() const;

private:
    WXNString _name;
    WXNString _value;
};

#endif
