#include "OpenAssociatorInstancePathsOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenAssociatorInstancePathsOperation::initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenAssociatorInstancePathsOperation::reqParamSet(
    OpenAssociatorInstancePathsOperation::buildReqParamSet());
ParamNameSetPtr OpenAssociatorInstancePathsOperation::optParamSet(
    OpenAssociatorInstancePathsOperation::buildOptParamSet());

ParamNameSet* OpenAssociatorInstancePathsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::INSTANCENAME});
}

ParamNameSet* OpenAssociatorInstancePathsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ASSOCCLASS, WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE,
         WXNCIMStrings::RESULTROLE, WXNCIMStrings::FILTER_QUERY_LANGUAGE,
         WXNCIMStrings::FILTER_QUERY, WXNCIMStrings::OPERATION_TIME_OUT,
         WXNCIMStrings::CONTINUE_ON_ERROR, WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenAssociatorInstancePathsOperation::OpenAssociatorInstancePathsOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenAssociatorInstancePathsOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenAssociatorInstancePathsOperation::~OpenAssociatorInstancePathsOperation() {}

void OpenAssociatorInstancePathsOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        if (!Pulled::readAssociationSource(*this, call, kReadSource))
            return;
        const WXNString assocClass = call.getParameterValueByName(WXNCIMStrings::ASSOCCLASS);
        if (assocClass.length() != 0)
            setAssociationClass(assocClass);
        const WXNString resultRole = call.getParameterValueByName(WXNCIMStrings::RESULTROLE);
        if (resultRole.length() != 0)
            setResultRole(resultRole);
        // A filter is refused, yet the rest is still read and logged.
        Pulled::refuseFilters(*this, call, kReadSource, false);
        Pulled::readOpenTail(*this, call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenAssociatorInstancePathsOperation::setErrorCode(int code)
{
    OpenAssociatorInstancePathsOperationBase::setErrorCode(
        // An unknown source class is a bad InstanceName, as the classic
        // association operations answer it.
        IntrinsicOperationSupport::keepStatus(code == 5 ? 4 : code,
                                              {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}));
}

bool OpenAssociatorInstancePathsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenAssociatorInstancePathsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream, CIMXMLBlockSender::Sending::WritersThread);
    Pulled::writeBatch<WXNSmrPtr<IWexaInstanceName> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenAssociatorInstancePathsOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaInstanceName>& name) {
            CIMXMLUtil::streamInstancePath(out, *name, true, false);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
