#include "GetInstanceOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNCIMStrings.h"
#include "CIMXMLStream.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::GetInstanceOperation::initialize";
const char* const kWriteSource = "cimxmlpa::GetInstanceOperation::writeResponse";

}  // namespace

ParamNameSetPtr GetInstanceOperation::reqParamSet(GetInstanceOperation::buildReqParamSet());
ParamNameSetPtr GetInstanceOperation::optParamSet(GetInstanceOperation::buildOptParamSet());

ParamNameSet* GetInstanceOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::INSTANCENAME});
}

ParamNameSet* GetInstanceOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::LOCALONLY, WXNCIMStrings::INCLUDEQUALIFIERS,
         WXNCIMStrings::INCLUDECLASSORIGIN, WXNCIMStrings::PROPERTYLIST});
}

// Unlike the other operations this one reads before it stores the token;
// nothing in the reading depends on it.
GetInstanceOperation::GetInstanceOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<WXNCIMMethodCall>& call,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaGetInstanceOperationBase(context)
{
    initialize(call);
    setAuthorization(token);
}

GetInstanceOperation::~GetInstanceOperation() {}

void GetInstanceOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> path =
            Support::readTargetPath(getOperationHandlerContext(), *call, WXNCIMStrings::INSTANCENAME);
        if (path.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing InstanceName parameter",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setClassName(path->getClassname());
        setName(path);
        const WXNSmrPtr<WXNValSlist<WXNString> > properties = Support::readPropertyList(*call);
        if (properties.IsNull()) {
            AdapterUtils::log(kReadSource, "PropertyList is null", WexaTraceLog::WEXA_TRACE);
        } else {
            setPropertyList(properties);
            const unsigned long size = static_cast<unsigned long>(properties->entries());
            AdapterUtils::log(kReadSource,
                              "Adding PropertyList with size=" + WXNString::ultoa(size),
                              WexaTraceLog::WEXA_TRACE);
        }
        bool flag = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setClassOrigin(flag);
        // Taken and read, and of no effect on an instance.
        Support::readUnusedFlags(*this, *call,
                                 {{WXNCIMStrings::LOCALONLY, "localOnly"},
                                  {WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers"}},
                                 kReadSource);
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void GetInstanceOperation::setErrorCode(int code)
{
    WexaGetInstanceOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 6}));
}

bool GetInstanceOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetInstanceOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    if (getErrorCode() == 0 && instance.IsNull()) {
        setErrorCode(1);
        AdapterUtils::log(kWriteSource,
                          "CIMOM returned CIM_SUCCESS but failed to supply an instance for " +
                              (instanceName.IsNull() ? WXNString() : instanceName->toString()),
                          WexaTraceLog::WEXA_ERROR);
    }
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        WXNSmrPtr<IWexaClass> instanceClass;
        IWexaOperationHandlerContext* context = getOperationHandlerContext();
        if (getClassOrigin() && context != nullptr)
            instanceClass = context->getClass(getNameSpace(), instance->getClassName());
        CIMXMLUtil::streamInstance(ostr, *instance, getPropertyList(), true, instanceClass,
                                   getClassOrigin(), false);
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
