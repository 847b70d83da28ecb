// GetClass, GetQualifier and EnumerateQualifiers, answered on the request
// thread from the class repository and the qualifier table of the provider
// registrations; no provider is called.
#include "CQumoOperationHandler.h"

#include <list>

#include "IQualifierDef.h"
#include "IQumoServer.h"
#include "IWexaClass.h"
#include "IWexaEnumerateQualifiersOperation.h"
#include "IWexaGetClassOperation.h"
#include "IWexaGetQualifierOperation.h"
#include "OperationHandlerSupport.h"
#include "ProvListQualifierDef.h"

typedef OperationHandlerSupport Support;

namespace {

// The class-name check's failure, kept whole but for its code.
class Recoded : public WexaBaseException {
public:
    Recoded(const WexaBaseException& e, int32_t code) : WexaBaseException(e) { _code = code; }
};

}  // namespace

void CQumoOperationHandler::handleGetClass(const WXNSmrPtr<IWexaGetClassOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::runQuiet("handleGetClass", *base, [&] {
        const WXNString nameSpace = base->getNameSpace();
        _validateNameSpace(nameSpace);
        const WXNString className = base->getClassName();
        try {
            _validateClassName(nameSpace, className);
        } catch (const WexaBaseException& e) {
            // A class that does not exist is "not found" for GetClass.
            throw Recoded(e, 6);
        }
        _authorize(authTypeClass, base);
        // The whole definition: the response writer applies the flags.
        op->setClass(_server.getClass(nameSpace, className));
    });
}

void CQumoOperationHandler::handleGetQualifier(const WXNSmrPtr<IWexaGetQualifierOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::run("handleGetQualifier", *base, [&] {
        _validateNameSpace(base->getNameSpace());
        const qumo::IQualifierDef* definition =
            qumo::ProvListQualifierDef::findQualifierDef(op->getQualifierName());
        op->setQualifierDef(definition);
        if (definition == nullptr)
            throw Support::error("handleGetQualifier", "Qualifier not found", 6);
    });
}

void CQumoOperationHandler::handleEnumerateQualifiers(
    const WXNSmrPtr<IWexaEnumerateQualifiersOperation>& op)
{
    WXNSmrPtr<IWexaOperation> base;
    CopySmrPtr(base, op);
    Support::run("handleEnumerateQualifiers", *base, [&] {
        _validateNameSpace(base->getNameSpace());
        const qumo::ProvListQualifierDef::DefList table =
            qumo::ProvListQualifierDef::getQualifierDefList();
        IWexaEnumerateQualifiersOperation::QualifierList list(
            new std::list<const qumo::IQualifierDef*>());
        if (!table.IsNull()) {
            WXNValSlistIterator<const qumo::ProvListQualifierDef*> it(*table);
            while (it())
                list->push_back(it.key());
        }
        op->setQualifierList(list);
    });
}

void CQumoOperationHandler::handleIndicationSubscription(
    const WXNSmrPtr<IWexaIndicationSubOperation>&)
{
    // A slot only: subscriptions reach the server by other roads.
}
