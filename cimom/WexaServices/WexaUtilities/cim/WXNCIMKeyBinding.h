// WXNCIMKeyBinding: reads one KEYBINDING of an instance name and is the
// resulting key property. Key values are strings, or references when the
// text is a reference key of the class or the binding holds a
// VALUE.REFERENCE. A string KEYVALUE keeps its text as sent; other
// VALUETYPEs are read trimmed.
//
// Owned by its instance-name reader through WXNSmrPtr; keeps plain pointers
// to the facade and that reader, used only while parsing. Detached bindings
// (no facade) are handed out by WXNCIMInstanceName::getKeyPropertyAt and
// share the value with the stored binding. Read-only after parsing.
#ifndef WXN_CIM_KEY_BINDING_H
#define WXN_CIM_KEY_BINDING_H

#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNXMLAttributeList.h"

class WXNCIMInstanceName;

class WXNCIMKeyBinding : public WXNSAXElementHandler,
                         public WXNSAXBodyHandler,
                         public IWexaProperty
{
public:
    // Detached: installs nothing.
    WXNCIMKeyBinding(const WXNString& name, WXNSmrPtr<IWexaValue> value);
    // Reading: takes over the facade until KEYBINDING ends.
    WXNCIMKeyBinding(WXNSAX& sax, WXNCIMInstanceName& instanceName, const WXNString& name);
    WXNCIMKeyBinding(WXNSAX& sax, WXNCIMInstanceName& instanceName, const WXNString& name,
                     const WXNString& className, const WXNString& classNamespace);
    ~WXNCIMKeyBinding() override;

    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;
    const WXNString& getName() const override;
    // The value's type; without a value WXNSmrPtr's null-pointer exception.
    const WXNSmrPtr<IWexaType> getType() const override;
    // Null when neither text nor VALUE.REFERENCE gave one.
    const WXNSmrPtr<IWexaValue> getValue() const override;
    bool processBody(const WXNString& body) override;
    // A string KEYVALUE's text arrives as sent.
    bool wantsUntrimmedTextOf(const WXNString& elementName) const override;
    bool isKey() const override;

private:
    WXNCIMKeyBinding(const WXNCIMKeyBinding&);
    WXNCIMKeyBinding& operator=(const WXNCIMKeyBinding&);

    WXNString _name;
    WXNString _classNamespace;
    WXNString _className;
    // VALUETYPE of the KEYVALUE being read; empty means string.
    WXNString _keyValueType;
    WXNSmrPtr<IWexaValue> _value;
    WXNCIMInstanceName* _instanceName;
    WXNSAX* _sax;
};

#endif
