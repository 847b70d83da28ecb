#include "IWexaActualParameter.h"

namespace {
const WXNString& notAvailable()
{
    static const WXNString text("N/A");
    return text;
}
}  // namespace

IWexaActualParameter::~IWexaActualParameter() {}

const WXNString& IWexaActualParameter::getName() const { return notAvailable(); }

WXNSmrPtr<IWexaValue> IWexaActualParameter::getValue() const { return WXNSmrPtr<IWexaValue>(); }

const WXNSmrPtr<IWexaType> IWexaActualParameter::getType() const { return WXNSmrPtr<IWexaType>(); }

bool IWexaActualParameter::operator==(const IWexaActualParameter& rhs) const
{
    if (this == &rhs)
        return true;
    if (!(getName() == rhs.getName()))
        return false;
    WXNSmrPtr<IWexaType> type = getType();
    WXNSmrPtr<IWexaType> otherType = rhs.getType();
    if (!(*type == *otherType))
        return false;
    WXNSmrPtr<IWexaValue> value = getValue();
    WXNSmrPtr<IWexaValue> otherValue = rhs.getValue();
    return *value == *otherValue;
}
