#include "GetServiceDocumentOperation.h"

#include "CimOverTavraHttpRequest.h"
#include "IWexaClass.h"
#include "IWexaEnumerateClassesOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "LocalEnumerateClassesOperation.h"
#include "ServiceDocumentWorkspace.h"
#include "TavraException.h"
#include "TavraHttpRequest.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaProviderPluginManager.h"

namespace tavra {

GetServiceDocumentOperation::GetServiceDocumentOperation(
    IWexaOperationHandlerContext* handlerContext,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token, const CimOverTavraHttpRequest& mapped)
    : WexaEnumerateInstancesOperationBase(handlerContext, 0), tavraCimRequest(mapped), tok(token),
      opContext(handlerContext)
{
    setAuthorization(token);
}

GetServiceDocumentOperation::~GetServiceDocumentOperation() {}

void GetServiceDocumentOperation::process(WXNGenericHTTPOStream& ostr,
                                          const WXNSmrPtr<WexaOperationBase>& self)
{
    setNameSpace("");
    setClassName("");
    setClassOrigin(false);
    setDeepInheritance(true);
    // The handler refuses the empty namespace (status 3, never shown); the
    // document is written in any case.
    WexaEnumerateInstancesOperationBase::process(ostr, self);
}

bool GetServiceDocumentOperation::isValid() const
{
    return getErrorCode() == 0;
}

bool GetServiceDocumentOperation::visibleClasses(const WXNString& nameSpace,
                                                 std::set<std::string>& classes) const
{
    if (opContext == nullptr)
        return false;
    WXNSmrPtr<qumo::LocalEnumerateClassesOperation> local(
        new qumo::LocalEnumerateClassesOperation(nameSpace, tok, "", true, false));
    WXNSmrPtr<IWexaEnumerateClassesOperation> enumerate;
    ForceCopySmrPtr(enumerate, local);
    opContext->getOperationHandler().handleEnumerateClasses(enumerate);
    while (local->hasNext()) {
        WXNSmrPtr<IWexaClass> cls = local->next();
        if (cls.IsNull())
            continue;
        const WXNString name = cls->getName();
        if (!name.isNull())
            classes.insert(std::string(name.data(), name.length()));
    }
    return local->getErrorCode() == 0;
}

void GetServiceDocumentOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    visitors::VisitorConfig config(ostr, tavraCimRequest);
    config.setWXNSocket(ostr.getSocket());
    config.setIsServiceDocument(true);
    WXNSmrPtr<visitors::TavraVisitor> visitor = visitors::TavraVisitor::newVisitor(
        tavraCimRequest.getTavraHttpRequest().getResourceRepresentation(), config);
    if (visitor.IsNull())
        TavraException::throwException("tavra::GetServiceDocumentOperation::writeResponse",
                                       "No document for the requested representation",
                                       CIM_ERR_FAILED);
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    WXNSmrPtr<WXNValSlist<WXNString> > namespaces;
    if (manager != nullptr)
        namespaces = manager->getNamespaceList();
    if (!namespaces.IsNull()) {
        WXNValSlistIterator<WXNString> it(*namespaces);
        while (it()) {
            std::set<std::string> classes;
            // A namespace the caller may not enumerate is not listed at all.
            if (!visibleClasses(it.key(), classes))
                continue;
            visitors::ServiceDocumentWorkspace workspace(it.key());
            workspace.restrictTo(classes);
            // Nor one where the caller may enumerate none of the classes.
            if (workspace.collections().empty())
                continue;
            workspace.accept(*visitor);
        }
    }
    // Released here, the visitor closes the document and sends it.
    visitor = WXNSmrPtr<visitors::TavraVisitor>();
}

}  // namespace tavra
