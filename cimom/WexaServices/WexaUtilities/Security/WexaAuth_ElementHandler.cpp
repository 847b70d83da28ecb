#include "WexaAuth_ElementHandler.h"

#include "QumoSecurityHelper.h"

const WXNString WexaAuth_ElementHandler::ObjectTag("Object");
const WXNString WexaAuth_ElementHandler::MethodTag("Method");
const WXNString WexaAuth_ElementHandler::PropertyTag("Property");
const WXNString WexaAuth_ElementHandler::NameTag("Name");
const WXNString WexaAuth_ElementHandler::RoleTag("Role");
const WXNString WexaAuth_ElementHandler::NamespaceTag("nameSpace");
const WXNString WexaAuth_ElementHandler::AuthorizationTag("Authorization");

WexaAuth_ElementHandler::WexaAuth_ElementHandler(
    const WexaSecurityRoleListPtr& knownRoles,
    const WXNSmrPtr<WexaResourceAuthorizationList>& authorizationList,
    const WXNSmrPtr<WexaResourceAuthorizationTable>& objectsByName,
    const WXNSmrPtr<WexaResourceAuthorizationTable>& methodsByName,
    const WXNSmrPtr<WexaResourceAuthorizationTable>& propertiesByName)
    : _processingObjectRoles(false),
      _processingMethodRoles(false),
      _processingPropertyRoles(false),
      _ignoredDepth(0),
      _knownRoles(knownRoles),
      _authorizationList(authorizationList),
      _objectsByName(objectsByName),
      _methodsByName(methodsByName),
      _propertiesByName(propertiesByName)
{
}

WexaAuth_ElementHandler::~WexaAuth_ElementHandler() {}

bool WexaAuth_ElementHandler::processStartElement(const WXNString& name,
                                                  const WXNXMLAttributeList& attributes)
{
    return _resourceOpen() ? _startInsideResource(name, attributes)
                           : _startOutsideResource(name, attributes);
}

bool WexaAuth_ElementHandler::_startOutsideResource(const WXNString& name,
                                                    const WXNXMLAttributeList& attributes)
{
    if (name.equalsIgnoreCase(AuthorizationTag)) {
        attributes.getAttributeByName(NamespaceTag, _nameSpace);
        _nameSpace.toLower();
        return true;
    }
    if (name.equalsIgnoreCase(ObjectTag))
        _processingObjectRoles = true;
    else if (name.equalsIgnoreCase(MethodTag))
        _processingMethodRoles = true;
    else if (name.equalsIgnoreCase(PropertyTag))
        _processingPropertyRoles = true;
    else
        return true;
    _ignoredDepth = 0;
    WXNString resource;
    if (!attributes.getAttributeByName(NameTag, resource)) {
        // Its roles have no record to go to; they are dropped.
        QumoSecurityHelper::log("QUMO",
                                "A " + name + " element without a Name attribute is ignored, "
                                "together with its roles",
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
    _tempAuthData = new WexaResourceAuthorization(_nameSpace + ":" + WXNString::toLowerCase(resource));
    return true;
}

bool WexaAuth_ElementHandler::_startInsideResource(const WXNString& name,
                                                   const WXNXMLAttributeList& attributes)
{
    WXNString role;
    if (_ignoredDepth == 0 && name.equalsIgnoreCase(RoleTag) &&
        attributes.getAttributeByName(NameTag, role)) {
        role.trim(" ");
        if (!_tempAuthData.IsNull())
            _tempAuthData->addAuthorizedRole(_definedRoleName(role));
        return true;
    }
    ++_ignoredDepth;
    return false;
}

WXNString WexaAuth_ElementHandler::_definedRoleName(const WXNString& name) const
{
    if (!_knownRoles.IsNull()) {
        WXNValSlistIterator<WexaSecurityRolePtr> it(*_knownRoles);
        while (it()) {
            const WXNString defined = it.key()->name();
            if (defined.equalsIgnoreCase(name))
                return defined;
        }
    }
    return WXNString::toLowerCase(name);
}

bool WexaAuth_ElementHandler::processEndElement(const WXNString& name, const WXNXMLAttributeList&)
{
    if (!_resourceOpen())
        return true;
    if (_ignoredDepth > 0) {
        --_ignoredDepth;
        return false;
    }
    if (name.equalsIgnoreCase(RoleTag) || name.equalsIgnoreCase(AuthorizationTag))
        return true;
    return _endOfOpenResource(name);
}

bool WexaAuth_ElementHandler::_endOfOpenResource(const WXNString& name)
{
    WXNSmrPtr<WexaResourceAuthorizationTable> table;
    if (_processingObjectRoles && name.equalsIgnoreCase(ObjectTag)) {
        _processingObjectRoles = false;
        table = _objectsByName;
    } else if (_processingMethodRoles && name.equalsIgnoreCase(MethodTag)) {
        _processingMethodRoles = false;
        table = _methodsByName;
    } else if (_processingPropertyRoles && name.equalsIgnoreCase(PropertyTag)) {
        _processingPropertyRoles = false;
        table = _propertiesByName;
    } else {
        return false;
    }
    if (!_tempAuthData.IsNull()) {
        table->insert(_tempAuthData->resourceName(), _tempAuthData);
        _authorizationList->prepend(_tempAuthData);
        _tempAuthData = WexaResourceAuthorizationPtr();
    }
    return true;
}
