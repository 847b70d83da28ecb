#include "DeleteInstanceOperation.h"

#include "AdapterUtils.h"
#include "IWexaInstanceName.h"
#include "WXNCIMStrings.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::DeleteInstanceOperation::setRequestParameters";

}  // namespace

ParamNameSetPtr DeleteInstanceOperation::reqParamSet(DeleteInstanceOperation::buildReqParamSet());
ParamNameSetPtr DeleteInstanceOperation::optParamSet(DeleteInstanceOperation::buildOptParamSet());

ParamNameSet* DeleteInstanceOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::INSTANCENAME});
}

ParamNameSet* DeleteInstanceOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

DeleteInstanceOperation::DeleteInstanceOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaDeleteInstanceOperationBase(context)
{
    setAuthorization(token);
    setRequestParameters(call);
}

DeleteInstanceOperation::~DeleteInstanceOperation() {}

void DeleteInstanceOperation::setRequestParameters(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> path =
            IntrinsicOperationSupport::readTargetPath(getOperationHandlerContext(), *call, WXNCIMStrings::INSTANCENAME);
        if (path.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing InstanceName.", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        AdapterUtils::log(kReadSource, path->toString(), WexaTraceLog::WEXA_INFORMATION);
        setInstanceName(path);
        setClassName(path->getClassname());
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void DeleteInstanceOperation::setErrorCode(int code)
{
    WexaDeleteInstanceOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 6, 7}));
}

bool DeleteInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void DeleteInstanceOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    IntrinsicOperationSupport::writeEmptyResponse(httpStream, *this);
}

}  // namespace cimxmlpa
