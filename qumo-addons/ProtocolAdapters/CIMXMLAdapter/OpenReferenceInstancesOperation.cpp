#include "OpenReferenceInstancesOperation.h"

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
        if (!Pulled::readAssociationSource(*this, call, kReadSource))
            return;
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
        // An unknown source class is a bad InstanceName, as the classic
        // association operations answer it.
        IntrinsicOperationSupport::keepStatus(code == 5 ? 4 : code,
                                              {1, 2, 3, 4, 6, 7, 14, 16, 22, 25, 26, 27, 28}));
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
            // No DeepInheritance here: every property the list names.
            Pulled::writeInstanceWithPath(out, value->getObject(), true, origin, properties,
                                          [this](const WXNSmrPtr<IWexaObject>& instance) {
                                              return findOriginClass(instance);
                                          });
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
