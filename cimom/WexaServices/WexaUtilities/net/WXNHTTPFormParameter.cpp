#include "WXNHTTPFormParameter.h"

#include <cstdlib>

int WXNHTTPFormParameter::getValueAsInt() const
{
    return std::atoi(_value.isNull() ? "" : _value.data());
}

uint32_t WXNHTTPFormParameter::getValueAsUInt() const
{
    return static_cast<uint32_t>(getValueAsInt());
}

bool WXNHTTPFormParameter::getValueAsBoolean() const
{
    return _value.equalsIgnoreCase("true") || _value.equalsIgnoreCase("yes") ||
           _value.equalsIgnoreCase("on") || _value == "1";
}
