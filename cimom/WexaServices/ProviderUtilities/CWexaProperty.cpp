#include "CWexaProperty.h"

#include "CWexaInstanceName.h"
#include "CWexaType.h"
#include "CWexaValue.h"

CWexaProperty::CWexaProperty(const WXNString& name, WXNSmrPtr<IWexaValue> value, bool isKey)
    : _name(name), _value(value), _isKey(isKey)
{
}

CWexaProperty::CWexaProperty(const IWexaProperty& source)
    : IWexaProperty(), _name(source.getName()), _isKey(source.isKey())
{
    WXNSmrPtr<IWexaValue> value = source.getValue();
    if (!value.IsNull())
        _value = new CWexaValue(*value);
}

CWexaProperty::~CWexaProperty() {}

const WXNString& CWexaProperty::getName() const
{
    return _name;
}

const WXNSmrPtr<IWexaType> CWexaProperty::getType() const
{
    return (*_value).getType();
}

const WXNSmrPtr<IWexaValue> CWexaProperty::getValue() const
{
    return _value;
}

void CWexaProperty::setValue(const WXNSmrPtr<IWexaValue>& value)
{
    _value = value;
}

void CWexaProperty::setKey(bool isKey)
{
    _isKey = isKey;
}

bool CWexaProperty::isKey() const
{
    return _isKey;
}

bool CWexaProperty::isReferenceString() const
{
    if (_value.IsNull() || !_value->isAssigned())
        return false;
    WXNSmrPtr<IWexaType> type = _value->getType();
    if (type.IsNull() || !type->isAtomic())
        return false;
    if (type->getName() != CWexaType::string->getName())
        return false;
    WXNString text = _value->getAsString();
    if (text.isNull())
        return false;
    return qumo::CWexaInstanceNameHelper::isReferenceString(text);
}
