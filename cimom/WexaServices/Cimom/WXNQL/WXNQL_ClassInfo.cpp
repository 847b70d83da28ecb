#include "WXNQL_ClassInfo.h"

WXNQL_ClassInfo::WXNQL_ClassInfo(const WXNString& className,
                                 WXNSmrPtr<WXNValSlist<WXNString> > properties,
                                 WXNboolean allProperties)
    : _className(className), _properties(properties), _allProperties(allProperties)
{
    if (_properties.IsNull())
        _properties = new WXNValSlist<WXNString>();
}

WXNQL_ClassInfo::~WXNQL_ClassInfo() {}

WXNString WXNQL_ClassInfo::getClassName() const
{
    return _className;
}

WXNSmrPtr<WXNValSlist<WXNString> > WXNQL_ClassInfo::getPropertyList() const
{
    return _properties;
}

void WXNQL_ClassInfo::addProperty(const WXNString& propertyName)
{
    _properties->append(propertyName);
}

WXNboolean WXNQL_ClassInfo::needAllProperties() const
{
    return _allProperties;
}

void WXNQL_ClassInfo::setNeedAllProperties(WXNboolean allProperties)
{
    _allProperties = allProperties;
}
