#include "OpenReferenceInstancesOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaValue.h"
#include "PulledOperationSupport.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::OpenReferenceInstancesOperation::initialize";
const char* const kClassSource = "cimxmlpa::OpenReferenceInstancesOperation::getClass()";

typedef PulledOperationSupport Pulled;

}  // namespace

ParamNameSetPtr OpenReferenceInstancesOperation::reqParamSet(
    OpenReferenceInstancesOperation::buildReqParamSet());
ParamNameSetPtr OpenReferenceInstancesOperation::optParamSet(
    OpenReferenceInstancesOperation::buildOptParamSet());

ParamNameSet* OpenReferenceInstancesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::INSTANCENAME});
}

ParamNameSet* OpenReferenceInstancesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE, WXNCIMStrings::INCLUDECLASSORIGIN,
         WXNCIMStrings::PROPERTYLIST, WXNCIMStrings::FILTER_QUERY_LANGUAGE,
         WXNCIMStrings::FILTER_QUERY, WXNCIMStrings::OPERATION_TIME_OUT,
         WXNCIMStrings::CONTINUE_ON_ERROR, WXNCIMStrings::MAX_OBJECT_COUNT});
}

OpenReferenceInstancesOperation::OpenReferenceInstancesOperation(
    IWexaOperationHandlerContext* opHandlerContext, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
    const WXNSmrPtr<qumo::security::ISecurityToken>& auth)
    : OpenReferenceInstancesOperationBase(opHandlerContext)
{
    setAuthorization(auth);
    initialize(methodCall);
}

OpenReferenceInstancesOperation::~OpenReferenceInstancesOperation() {}

void OpenReferenceInstancesOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& methodCall)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(*this, methodCall, *reqParamSet, *optParamSet))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        // A reference without a path names no source either.
        const WXNSmrPtr<IWexaInstanceName> source =
            IntrinsicOperationSupport::readInstancePath(call, WXNCIMStrings::INSTANCENAME);
        if (source.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing ClassName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setSourceInstance(source);
        setClassName(source->getClassname());
        const WXNString resultClass = call.getParameterValueByName(WXNCIMStrings::RESULTCLASS);
        if (resultClass.length() != 0)
            setResultClass(resultClass);
        const WXNString role = call.getParameterValueByName(WXNCIMStrings::ROLE);
        if (role.length() != 0)
            setRole(role);
        bool origin = false;
        if (Pulled::readFlag(*this, call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin",
                             kReadSource, origin) == Pulled::REFUSED)
            return;
        setClassOrigin(origin);
        const WXNSmrPtr<WXNValSlist<WXNString> > properties =
            IntrinsicOperationSupport::readPropertyList(call);
        if (!properties.IsNull())
            setPropertyList(properties);
        // A filter is refused, yet the rest is still read and logged.
        Pulled::refuseFilters(*this, call, kReadSource, false);
        Pulled::readOpenTail(*this, call, kReadSource);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

void OpenReferenceInstancesOperation::setErrorCode(int code)
{
    OpenReferenceInstancesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 28}));
}

bool OpenReferenceInstancesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void OpenReferenceInstancesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    const bool origin = getClassOrigin();
    const WXNSmrPtr<WXNValSlist<WXNString> > properties = getPropertyList();
    Pulled::writeBatch<WXNSmrPtr<IWexaValue> >(
        ostr, *this, getOperationHandlerContext(), response->waitForResponse(),
        "OpenReferenceInstancesOperation",
        [this, origin, &properties](CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& value) {
            const WXNSmrPtr<IWexaObject> instance = value->getObject();
            WXNSmrPtr<IWexaClass> originClass;
            if (origin)
                originClass = findOriginClass(instance);
            CIMXMLUtil::streamInstanceWithPath(out, *instance, properties, true, originClass,
                                               origin);
        });
    ostr.flushOut();
}

WXNSmrPtr<IWexaClass> OpenReferenceInstancesOperation::findOriginClass(
    const WXNSmrPtr<IWexaObject>& instance)
{
    // No DeepInheritance here: always the instance's own class.
    return Pulled::findOriginClass(getOperationHandlerContext(), getNameSpace(), WXNString(), true,
                                   *instance, kClassSource);
}

}  // namespace cimxmlpa
