#include "EnumerateClassesOperation.h"

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IWexaClass.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::EnumerateClassesOperation::setRequest";

}  // namespace

ParamNameSetPtr EnumerateClassesOperation::reqParamSet(
    EnumerateClassesOperation::buildReqParamSet());
ParamNameSetPtr EnumerateClassesOperation::optParamSet(
    EnumerateClassesOperation::buildOptParamSet());

ParamNameSet* EnumerateClassesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

ParamNameSet* EnumerateClassesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::CLASSNAME, WXNCIMStrings::LOCALONLY, WXNCIMStrings::DEEPINHERITANCE,
         WXNCIMStrings::INCLUDECLASSORIGIN, WXNCIMStrings::INCLUDEQUALIFIERS});
}

EnumerateClassesOperation::EnumerateClassesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaEnumerateClassesOperationBase(context)
{
    setAuthorization(token);
    setRequest(call);
}

EnumerateClassesOperation::~EnumerateClassesOperation() {}

void EnumerateClassesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        setClassName(call->getParameterValueByName(WXNCIMStrings::CLASSNAME));
        // Read in this order; the first invalid text ends the reading.
        bool flag = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::DEEPINHERITANCE, "deepInheritance", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setDeepInheritance(flag);
        flag = true;
        if (Support::readFlag(*this, *call, WXNCIMStrings::LOCALONLY, "localOnly", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setLocalOnly(flag);
        flag = true;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setIncludeQualifiers(flag);
        flag = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kReadSource, flag) ==
            Support::REFUSED)
            return;
        setClassOrigin(flag);
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void EnumerateClassesOperation::setErrorCode(int code)
{
    WexaEnumerateClassesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7}));
}

bool EnumerateClassesOperation::isValid() const
{
    return getErrorCode() == 0;
}

// The handler has filled the collection on this thread before the reply is
// written, so the status is read as it is, without waiting.
void EnumerateClassesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResults(
        ostr, *this, getErrorCode(), "EnumerateClassesOperation",
        [this](CIMXMLStream& out, const WXNSmrPtr<IWexaClass>& cls) {
            CIMXMLUtil::streamClass(out, *cls, CIMXMLUtil::PropertyList(), getIncludeQualifiers(),
                                    getClassOrigin(), getLocalOnly());
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
