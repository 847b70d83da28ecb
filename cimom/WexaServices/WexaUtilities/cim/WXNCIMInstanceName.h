// WXNCIMInstanceName: reads INSTANCENAME, and the path elements holding one
// (INSTANCEPATH, LOCALINSTANCEPATH, CLASSPATH, LOCALCLASSPATH), and is the
// resulting IWexaInstanceName: class name, namespace path and key bindings.
// Text reaching the name itself (a bare KEYVALUE) becomes a nameless key.
//
// The reader ends at the first INSTANCENAME, INSTANCEPATH, CLASSPATH,
// CLASSNAME, LOCALCLASSPATH or LOCALINSTANCEPATH end tag it sees; an outer
// path element's end tag then reaches the parent, which ignores it.
//
// Owned by its parent through WXNSmrPtr; owns its key bindings and namespace
// path. Plain pointers to the facade and parent are used only while parsing.
// Read-only afterwards except setNameSpacePath (not synchronised).
#ifndef WXN_CIM_INSTANCE_NAME_H
#define WXN_CIM_INSTANCE_NAME_H

#include <cstddef>

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "WXNCIMKeyBinding.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNXMLAttributeList.h"

class WXNCIMInstanceName : public WXNSAXElementHandler,
                           public WXNSAXBodyHandler,
                           public IWexaInstanceName
{
public:
    // Detached, key-less name of a class: no facade, no path; installs nothing.
    explicit WXNCIMInstanceName(const WXNString& className);
    // Reading: takes over the facade (start, end and body events).
    WXNCIMInstanceName(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                       const WXNString& className);
    // classNamespace is where the key bindings look up the class definition.
    WXNCIMInstanceName(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                       const WXNString& className, const WXNString& classNamespace);
    ~WXNCIMInstanceName() override;

    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;
    WXNString getClassname() const override;
    WXNSmrPtr<IWexaNameSpacePath> getNameSpacePath() const override;
    void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& nameSpacePath) override;
    size_t getNumberOfKeyProperties() const override;
    // A new detached binding sharing the stored value; out of range raises
    // WXNBoundsException.
    WXNSmrPtr<IWexaProperty> getKeyPropertyAt(size_t index) const override;
    bool processBody(const WXNString& body) override;
    // A bare string KEYVALUE's text arrives as sent.
    bool wantsUntrimmedTextOf(const WXNString& elementName) const override;

private:
    WXNCIMInstanceName(const WXNCIMInstanceName&);
    WXNCIMInstanceName& operator=(const WXNCIMInstanceName&);

    WXNString _className;
    WXNString _classNamespace;
    // VALUETYPE of a bare KEYVALUE; empty means string.
    WXNString _keyValueType;
    WXNSmrPtr<IWexaNameSpacePath> _nameSpacePath;
    WXNValSlist<WXNSmrPtr<WXNCIMKeyBinding> > _keyBindings;
    WXNSAXElementHandler* _parent;
    WXNSAXBodyHandler* _parentBody;
    WXNSAX* _sax;
};

#endif
