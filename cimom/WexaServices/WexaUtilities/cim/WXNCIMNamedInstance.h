// WXNCIMNamedInstance: reads VALUE.NAMEDINSTANCE and VALUE.OBJECTWITHPATH
// (an instance with its instance name) and is an IWexaObject.
//
// The instance name keeps its class and key bindings; the namespace path of
// a VALUE.OBJECTWITHPATH is not kept. Properties come from the INSTANCE
// child; asking for them when there was none raises the shared pointer's
// null-pointer exception. A VALUE.OBJECTWITHPATH holding a CLASSPATH has no
// instance name; holders that turn a named instance into an object value
// refuse that as a malformed document (WXNXMLError).
//
// Built by the parsing thread, read-only afterwards; no locks.
#ifndef WXN_CIM_NAMED_INSTANCE_H
#define WXN_CIM_NAMED_INSTANCE_H

#include <cstddef>

#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSAX.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaSubscriber;
class IWexaSubscriptionFilter;

class WXNCIMNamedInstance : public WXNSAXElementHandler, public WXNSAXBodyHandler, public IWexaObject
{
public:
    // Both take over the facade (start, end and body events).
    WXNCIMNamedInstance(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                        const WXNString& classNamespace);
    WXNCIMNamedInstance(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody);
    ~WXNCIMNamedInstance() override;

    bool processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName, const WXNXMLAttributeList& attributes) override;
    bool processBody(const WXNString& body) override;

    const WXNString& getClassName() const override;
    // The parsed name with its keys; null when there was no INSTANCENAME.
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    size_t getNumberOfProperties(bool includeBaseclass = false) const override;
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index, bool includeBaseclass = false) override;
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name,
                                               bool includeBaseclass = false) override;
    // Passed to the process-wide client indication manager for this
    // instance's name (not class based); its answer is returned.
    bool registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber, IWexaIndication::IndicationType type,
                          WXNSmrPtr<IWexaSubscriptionFilter> filter) override;
    bool deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber, IWexaIndication::IndicationType type,
                            WXNSmrPtr<IWexaSubscriptionFilter> filter) override;

    WXNSmrPtr<WXNCIMInstanceName> getInstanceNameAsWXNCIMInstanceName() const;

private:
    WXNCIMNamedInstance(const WXNCIMNamedInstance&);
    WXNCIMNamedInstance& operator=(const WXNCIMNamedInstance&);

    WXNSAXElementHandler* _parentElementHandler;
    WXNSAXBodyHandler* _parentBodyHandler;
    WXNSAX* _sax;
    WXNSmrPtr<WXNCIMInstanceName> _instanceName;
    WXNSmrPtr<WXNCIMInstance> _instance;
    WXNString _className;
    WXNString _classNamespace;
};

#endif
