// EnumerateInstances and EnumerateInstanceNames: validated and authorized
// on the request thread, then one provider thread per loaded provider.
#include "CQumoOperationHandler.h"

#include "IWexaEnumerateInstanceNamesOperation.h"
#include "IWexaEnumerateInstancesOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "OperationHandlerSupport.h"

void CQumoOperationHandler::handleEnumerateInstances(
    const WXNSmrPtr<IWexaEnumerateInstancesOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    OperationHandlerSupport::run("handleEnumerateInstances", *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        _validateNameSpace(nameSpace);
        _validateClassName(nameSpace, base->getClassName());
        _authorize(authTypeClass, base);
        _callProviders<WXNSmrPtr<IWexaObject> >(IWexaOperation::ENUMERATE_INSTANCES, base);
    });
}

void CQumoOperationHandler::handleEnumerateInstanceNames(
    const WXNSmrPtr<IWexaEnumerateInstanceNamesOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    OperationHandlerSupport::run("handleEnumerateInstanceNames", *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        _validateNameSpace(nameSpace);
        _validateClassName(nameSpace, base->getClassName());
        _authorize(authTypeClass, base);
        _callProviders<WXNSmrPtr<IWexaInstanceName> >(IWexaOperation::ENUMERATE_INSTANCENAMES,
                                                      base);
    });
}
