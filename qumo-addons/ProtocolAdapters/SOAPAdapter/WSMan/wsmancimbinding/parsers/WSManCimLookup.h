// WSManCimLookup: the class lookups of the CIM-binding parser and its
// handler, through the provider manager's repository. A lookup that fails
// is recorded in the message context as the fault of its CIM status, to be
// raised once the caller is authenticated, so the parse tells an unknown
// caller nothing about namespaces and classes.
#ifndef WSMANCIM_LOOKUP_H
#define WSMANCIM_LOOKUP_H

#include "IWexaClass.h"
#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"

class CIMOMException;

class WSManCimLookup {
public:
    // The class named by the element's "type" attribute when it ends in
    // "_Type" (the text before the last "_Type", after the first ':').
    static bool embeddedClassName(const WXNSmrPtr<SOAPElement>& element, SOAPString& className);
    // The class, null when the repository has none; CIMOMException passes.
    static WXNSmrPtr<IWexaClass> getClass(const SOAPString& nameSpace, const SOAPString& className);
    static void recordFault(const WXNSmrPtr<SOAPMessage>& message, const CIMOMException& error);

private:
    WSManCimLookup() = delete;
};

#endif
