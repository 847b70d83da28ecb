#include "IWexaProperty.h"

namespace {
const WXNString& notAvailable()
{
    static const WXNString text("N/A");
    return text;
}
}  // namespace

IWexaProperty::~IWexaProperty() {}

const WXNString& IWexaProperty::getName() const { return notAvailable(); }

const WXNSmrPtr<IWexaType> IWexaProperty::getType() const { return WXNSmrPtr<IWexaType>(); }

const WXNSmrPtr<IWexaValue> IWexaProperty::getValue() const { return WXNSmrPtr<IWexaValue>(); }

void IWexaProperty::setValue(const WXNSmrPtr<IWexaValue>&) {}

void IWexaProperty::setKey(bool) {}

bool IWexaProperty::isKey() const { return false; }

bool IWexaProperty::isReferenceString() const { return false; }

bool IWexaProperty::operator==(const IWexaProperty& rhs) const
{
    if (this == &rhs)
        return true;
    if (!(getName() == rhs.getName()))
        return false;
    WXNSmrPtr<IWexaValue> value = getValue();
    WXNSmrPtr<IWexaValue> otherValue = rhs.getValue();
    if (!(*value == *otherValue))
        return false;
    return isKey() == rhs.isKey();
}
