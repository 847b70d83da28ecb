#include "WXNCIMInstanceName.h"

#include "CWexaValue.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMNameSpacePath.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"

typedef WXNCIMHandOver H;

WXNCIMInstanceName::WXNCIMInstanceName(const WXNString& className)
    : _className(className), _parent(nullptr), _parentBody(nullptr), _sax(nullptr)
{
}

WXNCIMInstanceName::WXNCIMInstanceName(WXNSAX& sax, WXNSAXElementHandler& parent,
                                       WXNSAXBodyHandler& parentBody, const WXNString& className)
    : _className(className), _parent(&parent), _parentBody(&parentBody), _sax(&sax)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMInstanceName::WXNCIMInstanceName(WXNSAX& sax, WXNSAXElementHandler& parent,
                                       WXNSAXBodyHandler& parentBody, const WXNString& className,
                                       const WXNString& classNamespace)
    : _className(className), _classNamespace(classNamespace), _parent(&parent),
      _parentBody(&parentBody), _sax(&sax)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMInstanceName::~WXNCIMInstanceName() {}

bool WXNCIMInstanceName::processStartElement(const WXNString& elementName,
                                             const WXNXMLAttributeList& attributes)
{
    if (H::is(elementName, WXNCIMStrings::CLASSNAME)) {
        H::readAttribute(attributes, WXNCIMStrings::NAME, _className);
    } else if (H::is(elementName, WXNCIMStrings::KEYBINDING)) {
        WXNString keyName = H::attribute(attributes, WXNCIMStrings::NAME);
        // Inside a path element the namespace path comes first; the keys
        // look their class up there.
        if (_classNamespace.isNull()) {
            WXNSmrPtr<IWexaNameSpacePath> path = getNameSpacePath();
            if (!path.IsNull())
                _classNamespace = path->getLocalNameSpacePath();
        }
        _keyBindings.append(WXNSmrPtr<WXNCIMKeyBinding>(
            new WXNCIMKeyBinding(*_sax, *this, keyName, _className, _classNamespace)));
    } else if (H::is(elementName, WXNCIMStrings::INSTANCENAME)) {
        WXNString className = H::attribute(attributes, WXNCIMStrings::CLASSNAME);
        if (!className.isNull())
            _className = className;
    } else if (H::is(elementName, WXNCIMStrings::KEYVALUE)) {
        _keyValueType = H::attribute(attributes, WXNCIMStrings::VALUETYPE);
    } else if (H::is(elementName, WXNCIMStrings::NAMESPACEPATH) ||
               H::is(elementName, WXNCIMStrings::LOCALNAMESPACEPATH)) {
        _nameSpacePath = new WXNCIMNameSpacePath(*_sax, *this, *this);
    }
    return true;
}

bool WXNCIMInstanceName::processEndElement(const WXNString& elementName,
                                           const WXNXMLAttributeList&)
{
    bool ends = H::is(elementName, WXNCIMStrings::INSTANCENAME) ||
                H::is(elementName, WXNCIMStrings::INSTANCEPATH) ||
                H::is(elementName, WXNCIMStrings::CLASSPATH) ||
                H::is(elementName, WXNCIMStrings::CLASSNAME) ||
                H::is(elementName, WXNCIMStrings::LOCALCLASSPATH) ||
                H::is(elementName, WXNCIMStrings::LOCALINSTANCEPATH);
    if (ends && _sax != nullptr)
        H::giveBack(*_sax, *_parent, *_parentBody);
    return true;
}

WXNString WXNCIMInstanceName::getClassname() const { return _className; }

WXNSmrPtr<IWexaNameSpacePath> WXNCIMInstanceName::getNameSpacePath() const { return _nameSpacePath; }

void WXNCIMInstanceName::setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath)
{
    _nameSpacePath = nameSpacePath;
}

size_t WXNCIMInstanceName::getNumberOfKeyProperties() const { return _keyBindings.entries(); }

WXNSmrPtr<IWexaProperty> WXNCIMInstanceName::getKeyPropertyAt(size_t index) const
{
    const WXNSmrPtr<WXNCIMKeyBinding>& binding = _keyBindings.at(index);
    return WXNSmrPtr<IWexaProperty>(new WXNCIMKeyBinding(binding->getName(), binding->getValue()));
}

bool WXNCIMInstanceName::wantsUntrimmedTextOf(const WXNString& elementName) const
{
    return H::is(elementName, WXNCIMStrings::KEYVALUE) &&
           WXNCIMReadSupport::keepsKeyText(_keyValueType);
}

bool WXNCIMInstanceName::processBody(const WXNString& body)
{
    // A bare KEYVALUE names no key; its text is kept as a nameless string key.
    _keyBindings.append(WXNSmrPtr<WXNCIMKeyBinding>(
        new WXNCIMKeyBinding(WXNString(), WXNSmrPtr<IWexaValue>(new CWexaValue(body)))));
    return true;
}
