#include "OpenQueryInstancesOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaObject.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenQueryInstancesOperation::initialize";
// Some of the reading's lines name the bare function.
const char* const kShortSource = "initialize";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenQueryInstancesOperation::reqParamSet(
    OpenQueryInstancesOperation::buildReqParamSet());
ParamNameSetPtr OpenQueryInstancesOperation::optParamSet(
    OpenQueryInstancesOperation::buildOptParamSet());

ParamNameSet* OpenQueryInstancesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::FILTER_QUERY, WXNCIMStrings::FILTER_QUERY_LANGUAGE});
}

ParamNameSet* OpenQueryInstancesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RETURN_QUERY_RESULT_CLASS, WXNCIMStrings::OPERATION_TIME_OUT,
         WXNCIMStrings::CONTINUE_ON_ERROR, WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenQueryInstancesOperation::OpenQueryInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenQueryInstancesOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenQueryInstancesOperation::~OpenQueryInstancesOperation() {}

void OpenQueryInstancesOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        // A missing query or language does not end the reading.
        const WXNString query = call.getParameterValueByName(WXNCIMStrings::FILTER_QUERY);
        if (query.length() != 0) {
            setFilterQuery(query);
        } else {
            AdapterUtils::log(kReadSource, "Missing Query parameter.", WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
        }
        const WXNString language =
            call.getParameterValueByName(WXNCIMStrings::FILTER_QUERY_LANGUAGE);
        if (language.length() != 0) {
            setFilterQueryLanguage(language);
        } else {
            AdapterUtils::log(kReadSource, "Missing QueryLanguage parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
        }
        bool resultClass = false;
        if (Pulled::readFlag(*this, call, WXNCIMStrings::RETURN_QUERY_RESULT_CLASS,
                             "ReturnQueryResultClass", kShortSource,
                             resultClass) == Pulled::REFUSED)
            return;
        setReturnQueryResultClass(resultClass);
        if (resultClass) {
            // No query result class can be given yet: an empty one would
            // read as an answer.
            AdapterUtils::log(kShortSource, "ReturnQueryResultClass=true is not supported",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(7);
            return;
        }
        WXNuint32 count = 0;
        Pulled::Outcome outcome = Pulled::readCount(*this, call, WXNCIMStrings::OPERATION_TIME_OUT,
                                                    "operationTimeout", kShortSource, count);
        if (outcome == Pulled::REFUSED)
            return;
        if (outcome == Pulled::READ)
            setOperationTimeout(count);
        outcome = Pulled::readContinueOnError(*this, call, kShortSource);
        if (outcome == Pulled::REFUSED)
            return;
        if (outcome == Pulled::READ)
            setContinueOnError(false);
        outcome = Pulled::readCount(*this, call, WXNCIMStrings::MAX_OBJECT_COUNT, "maxObjectCount",
                                    kReadSource, count);
        if (outcome == Pulled::READ)
            setMaxObjectCount(count);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenQueryInstancesOperation::setErrorCode(int code)
{
    OpenQueryInstancesOperationBase::setErrorCode(IntrinsicOperationSupport::keepStatus(
        code, {1, 2, 3, 4, 5, 7, 14, 15, 16, 22, 26, 27, 28}));
}

bool OpenQueryInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenQueryInstancesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    const WXNSmrPtr<IWexaClass> resultClass = getQueryResultClass();
    Pulled::writeBatch<WXNSmrPtr<IWexaObject> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenQueryInstancesOperation",
        [](CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance) {
            CIMXMLUtil::streamInstance(out, *instance, CIMXMLUtil::PropertyList(), true,
                                       WXNSmrPtr<IWexaClass>(), false, false);
        },
        true,
        [&resultClass](CIMXMLStream& out) {
            CIMXMLUtil::streamIParamQueryResultClass(out, resultClass);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
