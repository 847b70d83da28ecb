#include "OpenEnumerateInstancePathsOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenEnumerateInstancePathsOperation::initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenEnumerateInstancePathsOperation::reqParamSet(
    OpenEnumerateInstancePathsOperation::buildReqParamSet());
ParamNameSetPtr OpenEnumerateInstancePathsOperation::optParamSet(
    OpenEnumerateInstancePathsOperation::buildOptParamSet());

ParamNameSet* OpenEnumerateInstancePathsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::CLASSNAME});
}

ParamNameSet* OpenEnumerateInstancePathsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::FILTER_QUERY_LANGUAGE, WXNCIMStrings::FILTER_QUERY,
         WXNCIMStrings::OPERATION_TIME_OUT, WXNCIMStrings::CONTINUE_ON_ERROR,
         WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenEnumerateInstancePathsOperation::OpenEnumerateInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenEnumerateInstancePathsOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenEnumerateInstancePathsOperation::~OpenEnumerateInstancePathsOperation() {}

void OpenEnumerateInstancePathsOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        if (!Pulled::readClassName(*this, call, kReadSource))
            return;
        // Here the first refused filter ends the reading.
        if (Pulled::refuseFilters(*this, call, kReadSource, true))
            return;
        Pulled::readOpenTail(*this, call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenEnumerateInstancePathsOperation::setErrorCode(int code)
{
    OpenEnumerateInstancePathsOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7, 14, 16, 22, 25, 26, 27, 28}));
}

bool OpenEnumerateInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenEnumerateInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream, CIMXMLBlockSender::Sending::WritersThread);
    Pulled::writeBatch<WXNSmrPtr<IWexaInstanceName> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenEnumerateInstancePathsOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamInstancePath(out, *name, true, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
