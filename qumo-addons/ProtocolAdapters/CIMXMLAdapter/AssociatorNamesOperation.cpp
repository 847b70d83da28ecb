#include "AssociatorNamesOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaInstanceName.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::AssociatorNamesOperation::setRequest";
const char* const kCaughtSource = "cimxmlpa::AssociatorNamesOperation::setRequest()";

}  // namespace

ParamNameSetPtr AssociatorNamesOperation::reqParamSet(AssociatorNamesOperation::buildReqParamSet());
ParamNameSetPtr AssociatorNamesOperation::optParamSet(AssociatorNamesOperation::buildOptParamSet());

ParamNameSet* AssociatorNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* AssociatorNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ASSOCCLASS, WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE,
         WXNCIMStrings::RESULTROLE});
}

AssociatorNamesOperation::AssociatorNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaAssociatorNamesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

AssociatorNamesOperation::~AssociatorNamesOperation() {}

void AssociatorNamesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readInstancePath(*call, WXNCIMStrings::OBJECTNAME);
        if (source.IsNull()) {
            AdapterUtils::log(kReadSource, "Invalid parameter value.", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setSourceInstance(source);
        setClassName(source->getClassname());
        AdapterUtils::log(kReadSource, "ObjectName class: " + source->getClassname(),
                          WexaTraceLog::WEXA_TRACE);
        // An empty filter is the same as none.
        const WXNString assocClass = call->getParameterValueByName(WXNCIMStrings::ASSOCCLASS);
        if (assocClass.length() != 0) {
            setAssociationClass(assocClass);
            AdapterUtils::log(kReadSource, "AssocClass: " + assocClass, WexaTraceLog::WEXA_TRACE);
        }
        const WXNString resultClass = call->getParameterValueByName(WXNCIMStrings::RESULTCLASS);
        if (resultClass.length() != 0) {
            setResultClass(resultClass);
            AdapterUtils::log(kReadSource, "ResultClass: " + resultClass, WexaTraceLog::WEXA_TRACE);
        }
        const WXNString role = call->getParameterValueByName(WXNCIMStrings::ROLE);
        if (role.length() != 0) {
            setRole(role);
            AdapterUtils::log(kReadSource, "Role: " + role, WexaTraceLog::WEXA_TRACE);
        }
        const WXNString resultRole = call->getParameterValueByName(WXNCIMStrings::RESULTROLE);
        if (resultRole.length() != 0) {
            setResultRole(resultRole);
            AdapterUtils::log(kReadSource, "ResultRole: " + resultRole, WexaTraceLog::WEXA_TRACE);
        }
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kCaughtSource);
    }
}

void AssociatorNamesOperation::setErrorCode(int code)
{
    WexaAssociatorNamesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code == 6 ? 4 : code, {1, 2, 3, 4, 7}));
}

bool AssociatorNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void AssociatorNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "AssociatorNamesOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamObjectPath(out, *name, true);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
