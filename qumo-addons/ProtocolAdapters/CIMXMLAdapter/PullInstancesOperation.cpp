#include "PullInstancesOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::PullInstancesOperation::initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr PullInstancesOperation::reqParamSet(PullInstancesOperation::buildReqParamSet());
ParamNameSetPtr PullInstancesOperation::optParamSet(PullInstancesOperation::buildOptParamSet());

ParamNameSet* PullInstancesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ENUMERATION_CONTEXT, WXNCIMStrings::MAX_OBJECT_COUNT});
}

ParamNameSet* PullInstancesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

PullInstancesOperation::PullInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : PullInstancesOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

PullInstancesOperation::~PullInstancesOperation() {}

void PullInstancesOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    Pulled::readPull(*this, methodCall, *reqParamSet, *optParamSet, kReadSource);
}

void PullInstancesOperation::setErrorCode(int code)
{
    PullInstancesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 7, 21, 23, 27, 28}));
}

bool PullInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void PullInstancesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    Pulled::writeBatch<WXNSmrPtr<IWexaObject> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "PullInstancesOperation", [](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
            CIMXMLUtil::streamInstance(out, *instance, CIMXMLUtil::PropertyList(), true,
                                       WXNSmrPtr<IWexaClass>(), false, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
