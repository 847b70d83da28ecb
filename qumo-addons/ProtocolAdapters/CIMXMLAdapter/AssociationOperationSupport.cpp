#include "AssociationOperationSupport.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "CIMXMLWriter.h"

namespace cimxmlpa {

namespace {

// One filter parameter onto op through set.
template <class Base>
void readFilter(Base& op, void (Base::*set)(const WXNString&), const WXNCIMMethodCall& call,
                const char* paramName, const char* label, const char* source, bool trace,
                bool keepEmpty)
{
    const WXNString text = call.getParameterValueByName(paramName);
    if (text.length() == 0 && !keepEmpty)
        return;
    (op.*set)(text);
    if (trace)
        AdapterUtils::log(source, label + text, WexaTraceLog::WEXA_TRACE);
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> AssociationOperationSupport::readSource(
    WexaOperationBase& op, IWexaOperationHandlerContext* context, const WXNSmrPtr<WXNCIMMethodCall>& call,
    const ParamNameSet& required,
    const ParamNameSet& optional, const char* source, const char* missingText, bool trace)
{
    if (!IntrinsicOperationSupport::beginReading(op, call, required, optional))
        return WXNSmrPtr<IWexaInstanceName>();
    const WXNSmrPtr<IWexaInstanceName> path =
        IntrinsicOperationSupport::readTargetPath(context, *call, WXNCIMStrings::OBJECTNAME);
    if (path.IsNull()) {
        AdapterUtils::log(source, missingText, WexaTraceLog::WEXA_ERROR);
        op.setErrorCode(4);
        return path;
    }
    op.setClassName(path->getClassname());
    if (trace)
        AdapterUtils::log(source, "ObjectName class: " + path->getClassname(),
                          WexaTraceLog::WEXA_TRACE);
    return path;
}

void AssociationOperationSupport::readAssociatorFilters(WexaAssociatorsBase& op,
                                                        const WXNCIMMethodCall& call,
                                                        const char* source, bool trace)
{
    readFilter(op, &WexaAssociatorsBase::setAssociationClass, call, WXNCIMStrings::ASSOCCLASS,
               "AssocClass: ", source, trace, false);
    readFilter(op, &WexaAssociatorsBase::setResultClass, call, WXNCIMStrings::RESULTCLASS,
               "ResultClass: ", source, trace, false);
    readFilter(op, &WexaAssociatorsBase::setRole, call, WXNCIMStrings::ROLE, "Role: ", source,
               trace, false);
    readFilter(op, &WexaAssociatorsBase::setResultRole, call, WXNCIMStrings::RESULTROLE,
               "ResultRole: ", source, trace, false);
}

void AssociationOperationSupport::readReferenceFilters(WexaReferencesBase& op,
                                                       const WXNCIMMethodCall& call,
                                                       const char* source, bool trace,
                                                       bool keepEmpty)
{
    readFilter(op, &WexaReferencesBase::setResultClass, call, WXNCIMStrings::RESULTCLASS,
               "ResultClass: ", source, trace, keepEmpty);
    readFilter(op, &WexaReferencesBase::setRole, call, WXNCIMStrings::ROLE, "Role: ", source, trace,
               keepEmpty);
}

int AssociationOperationSupport::keptStatus(int code)
{
    return IntrinsicOperationSupport::keepStatus(code == 6 ? 4 : code, {1, 2, 3, 4, 7});
}

void AssociationOperationSupport::writePaths(
    WXNGenericHTTPOStream& target,
    WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >& op, int status,
    const char* className)
{
    CIMXMLStream ostr(target);
    IntrinsicOperationSupport::writeResults(
        ostr, op, status, className,
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLWriter::objectPath(out, *name, true);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
