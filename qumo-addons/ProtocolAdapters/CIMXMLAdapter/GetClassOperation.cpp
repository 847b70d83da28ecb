#include "GetClassOperation.h"

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaClass.h"
#include "IWexaValue.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::GetClassOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::GetClassOperation::writeResponse";

}  // namespace

ParamNameSetPtr GetClassOperation::reqParamSet(GetClassOperation::buildReqParamSet());
ParamNameSetPtr GetClassOperation::optParamSet(GetClassOperation::buildOptParamSet());

ParamNameSet* GetClassOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::CLASSNAME});
}

ParamNameSet* GetClassOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::LOCALONLY, WXNCIMStrings::INCLUDEQUALIFIERS,
         WXNCIMStrings::INCLUDECLASSORIGIN, WXNCIMStrings::PROPERTYLIST});
}

GetClassOperation::GetClassOperation(IWexaOperationHandlerContext* context,
                                     WXNSmrPtr<WXNCIMMethodCall>& call,
                                     const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaGetClassOperationBase(context)
{
    setAuthorization(token);
    setRequest(call);
}

GetClassOperation::~GetClassOperation() {}

void GetClassOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<WXNCIMParamValue> className =
            call->getParameterByName(WXNCIMStrings::CLASSNAME);
        if (className.IsNull() || className->getValue().IsNull()) {
            AdapterUtils::log(kReadSource, "Missing ClassName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setClassName(className->getValue()->getAsString());
        const WXNSmrPtr<WXNValSlist<WXNString> > properties = Support::readPropertyList(*call);
        if (!properties.IsNull())
            setPropertyList(properties);
        // Read in this order; the first invalid text ends the reading.
        bool flag = true;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setIncludeQualifiers(flag);
        flag = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setClassOrigin(flag);
        flag = true;
        if (Support::readFlag(*this, *call, WXNCIMStrings::LOCALONLY, "localOnly", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setLocalOnly(flag);
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void GetClassOperation::setErrorCode(int code)
{
    WexaGetClassOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 6}));
}

bool GetClassOperation::isValid() const
{
    return getErrorCode() == 0;
}

void GetClassOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResponseStart(ostr, getOperationName());
    const WXNSmrPtr<IWexaClass> result = getClass();
    if (getErrorCode() == 0 && result.IsNull()) {
        setErrorCode(1);
        AdapterUtils::log(kWriteSource,
                          "CIMOM returned CIM_SUCCESS but failed to supply an instance",
                          WexaTraceLog::WEXA_ERROR);
    }
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        ostr << "<IRETURNVALUE>";
        CIMXMLUtil::streamClass(ostr, *result, getPropertyList(), getIncludeQualifiers(),
                                getClassOrigin(), getLocalOnly());
        ostr << "</IRETURNVALUE>";
    }
    IntrinsicOperationSupport::writeResponseEnd(ostr);
    ostr.flushOut();
}

}  // namespace cimxmlpa
