#include "PulledOperationSupport.h"

#include "AdapterUtils.h"
#include "CIMOMException.h"
#include "CIMValueText.h"
#include "CWexaType.h"
#include "CloseEnumerationOperationBase.h"
#include "ICloseEnumerationOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNHTTPUtil.h"

namespace cimxmlpa {

namespace {

void logError(const char* source, const WXNString& text)
{
    AdapterUtils::log(source, text, WexaTraceLog::WEXA_ERROR);
}

}  // namespace

WXNString PulledOperationSupport::forLog(const WXNString& value)
{
    return WXNHTTPUtil::forLog(value);
}

PulledOperationSupport::Outcome PulledOperationSupport::readContinueOnError(
    WexaOperationBase& op, const WXNCIMMethodCall& call, const char* source)
{
    bool flag = false;
    const Outcome outcome = readFlag(op, call, "ContinueOnError", "continueOnError", source, flag);
    if (outcome != READ || !flag)
        return outcome;
    logError(source, "ContinueOnError=true is not supported: " + forLog(call.getParameterValueByName("ContinueOnError")));
    op.setErrorCode(26);
    return REFUSED;
}

bool PulledOperationSupport::refuseFilters(WexaOperationBase& op, const WXNCIMMethodCall& call,
                                           const char* source, bool stopAtFirst)
{
    bool refused = false;
    const WXNString language = call.getParameterValueByName("FilterQueryLanguage");
    if (language.length() != 0) {
        logError(source, "QueryLanguage paramert is not supported" + forLog(language));
        op.setErrorCode(25);
        refused = true;
        if (stopAtFirst)
            return true;
    }
    const WXNString query = call.getParameterValueByName("FilterQuery");
    if (query.length() != 0) {
        logError(source, "Query paramerter is not supported" + forLog(query));
        op.setErrorCode(25);
        refused = true;
    }
    return refused;
}

bool PulledOperationSupport::readEnumerationContext(WexaOperationBase& op,
                                                    const WXNCIMMethodCall& call,
                                                    const char* source, WXNString& context)
{
    context = call.getParameterValueByName("EnumerationContext");
    if (context.length() != 0)
        return true;
    logError(source, "Missing EnumerationContext parameter.");
    op.setErrorCode(4);
    return false;
}

WXNSmrPtr<IWexaClass> PulledOperationSupport::findOriginClass(IWexaOperationHandlerContext* context,
                                                              const WXNString& nameSpace,
                                                              const WXNString& requestedClass,
                                                              bool deepInheritance,
                                                              const IWexaObject& instance,
                                                              const char* source)
{
    const WXNString& instanceClass = instance.getClassName();
    WXNSmrPtr<IWexaClass> metadata;
    if (context != nullptr)
        metadata = context->getClass(nameSpace, instanceClass);
    if (metadata.IsNull()) {
        logError(source, "Unable to find metadata for class '" + instanceClass + "'");
        return WXNSmrPtr<IWexaClass>();
    }
    if (deepInheritance)
        return metadata;
    for (WXNSmrPtr<IWexaClass> c = metadata; !c.IsNull(); c = c->getBaseClass()) {
        if (c->getName().equalsIgnoreCase(requestedClass))
            return c;
    }
    logError(source, "Unable to find requested parent class '" + requestedClass +
                         "' as ancestor of current instance of '" + instanceClass + "'");
    return WXNSmrPtr<IWexaClass>();
}

CIMXMLUtil::PropertyList PulledOperationSupport::buildDeepInheritancePropertyList(
    const CIMXMLUtil::PropertyList& requested, const WXNSmrPtr<IWexaObject>& instance,
    const WXNSmrPtr<IWexaClass>& requestedClass)
{
    if (requestedClass.IsNull() || instance.IsNull())
        return requested;
    if (!requested.IsNull() && requested->entries() == 0)
        return requested;
    CIMXMLUtil::PropertyList result(new WXNValSlist<WXNString>());
    for (WXNSmrPtr<IWexaClass> c = requestedClass; !c.IsNull(); c = c->getBaseClass()) {
        qumo::StringIteratorRef names = c->getPropertyDefNames(false);
        while (names.get() != nullptr && names->hasNext()) {
            const WXNString name = names->next();
            if (result->contains(name))
                continue;
            if (instance->getPropertyByName(name, true).IsNull())
                continue;
            if (!requested.IsNull() && !requested->contains(WXNString::toLowerCase(name)))
                continue;
            result->append(name);
        }
    }
    return result;
}

void PulledOperationSupport::closeEnumeration(IWexaOperationHandlerContext* handlerContext,
                                              WexaOperationBase& op, const WXNString& context)
{
    CloseEnumerationOperationBase::closeFor(handlerContext, op, context,
                                            "cimxmlpa::PulledOperationSupport::closeEnumeration");
}

void PulledOperationSupport::endFailedBatch(CIMXMLStream& out, WexaOperationBase& op,
                                            IWexaOperationHandlerContext* handlerContext,
                                            int failure, bool begun, const WXNString& context,
                                            bool endOfSequence, const char* className)
{
    op.setErrorCode(failure);
    const WXNString source = WXNString("cimxmlpa::") + className + "::writeResponse";
    const WXNString text = "Exception while writing response. err=" + WXNString::itoa(failure);
    AdapterUtils::log(source, text, WexaTraceLog::WEXA_ERROR);
    // The session has moved past the results that were lost.
    if (!endOfSequence)
        closeEnumeration(handlerContext, op, context);
    if (!begun) {
        const int code = op.getErrorCode();
        CIMXMLUtil::streamError(out, code != 0 ? code : 1, op.getErrorContext());
        IntrinsicOperationSupport::writeResponseEnd(out);
        return;
    }
    out.abandon();
    throw WXNNetException(text, 0);
}

}  // namespace cimxmlpa
