#include "CWexaActualParameter.h"

CWexaActualParameter::CWexaActualParameter() {}

CWexaActualParameter::CWexaActualParameter(const WXNString& name,
                                           const WXNSmrPtr<IWexaValue>& value)
    : _name(name), _value(value)
{
}

CWexaActualParameter::CWexaActualParameter(const WXNString& name,
                                           const WXNSmrPtr<IWexaValue>& value,
                                           const bool& cmodeFlag)
    : _name(name), _value(value)
{
    if (!cmodeFlag) {
        _name.trim(" \t\n");
        _name.trim(":");
    }
}

CWexaActualParameter::~CWexaActualParameter() {}

const WXNString& CWexaActualParameter::getName() const { return _name; }

WXNSmrPtr<IWexaValue> CWexaActualParameter::getValue() const { return _value; }

const WXNSmrPtr<IWexaType> CWexaActualParameter::getType() const { return _value->getType(); }
