#include "WXNQL_IdentifierFinder.h"

#include "WXNQL_Factor.h"
#include "WXNQL_Function.h"

WXNQL_IdentifierFinder::WXNQL_IdentifierFinder()
    : _countFactors(0), _countFunctions(0), _isClassReference(false), _isObjectPath(false),
      _isPropertyReference(false), _classNameList(new WXNValSlist<WXNSmrPtr<WXNString> >())
{
}

WXNQL_IdentifierFinder::~WXNQL_IdentifierFinder() {}

void WXNQL_IdentifierFinder::visitFactor(const WXNQL_Factor& node)
{
    ++_countFactors;
    _isClassReference = node.isClassReference();
    WXNSmrPtr<WXNString> className = node.getClassName();
    if (!className.IsNull())
        _classNameList->append(className);
    _isPropertyReference = node.isPropertyReference();
    if (_isPropertyReference) {
        _className = className;
        _propertyName = node.getPropertyName();
    }
}

void WXNQL_IdentifierFinder::visitFunction(const WXNQL_Function& node)
{
    ++_countFunctions;
    if (node.getFunctionID() == WXNQL_FUNCTIONID_OBJECTPATH)
        _isObjectPath = true;
}

WXNboolean WXNQL_IdentifierFinder::isClassReference() const
{
    return (_countFactors == 1 && _isClassReference) || _isObjectPath;
}

WXNboolean WXNQL_IdentifierFinder::isPropertyReference() const
{
    return _countFactors == 1 && _isPropertyReference;
}

WXNSmrPtr<WXNString> WXNQL_IdentifierFinder::getClassName() const
{
    return _countFactors == 1 ? _className : WXNSmrPtr<WXNString>();
}

WXNSmrPtr<WXNString> WXNQL_IdentifierFinder::getPropertyName() const
{
    return _countFactors == 1 ? _propertyName : WXNSmrPtr<WXNString>();
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > WXNQL_IdentifierFinder::getClassNameList() const
{
    return _classNameList;
}
