#include "MessageContext.h"

#include "WSManConstants.h"

MessageContext::MessageContext(const SOAPString& id) : MessageContextBase(id.c_str()) {}

MessageContext::~MessageContext() {}

SOAPStringPtr MessageContext::getCimNameSpace() const
{
    if (mptr_managementInfo.IsNull())
        return SOAPStringPtr();
    return mptr_managementInfo->getFromSelectorSet(SOAPString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR));
}

void MessageContext::recordLookupFault(const SOAPException& fault)
{
    if (mptr_lookupFault.IsNull())
        mptr_lookupFault = WXNSmrPtr<SOAPException>(new SOAPException(fault));
}
