#include "EnumerateClassNamesOperation.h"

#include "CIMXMLStream.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

ParamNameSetPtr EnumerateClassNamesOperation::reqParamSet(
    EnumerateClassNamesOperation::buildReqParamSet());
ParamNameSetPtr EnumerateClassNamesOperation::optParamSet(
    EnumerateClassNamesOperation::buildOptParamSet());

ParamNameSet* EnumerateClassNamesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({});
}

ParamNameSet* EnumerateClassNamesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::CLASSNAME, WXNCIMStrings::DEEPINHERITANCE});
}

// Reads in the constructor: there is only the one flag besides the name.
EnumerateClassNamesOperation::EnumerateClassNamesOperation(
    IWexaOperationHandlerContext* context, WXNSmrPtr<WXNCIMMethodCall>& call,
    const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaEnumerateClassNamesOperationBase(context)
{
    typedef IntrinsicOperationSupport Support;
    setAuthorization(token);
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        setClassName(call->getParameterValueByName(WXNCIMStrings::CLASSNAME));
        bool flag = false;
        if (Support::readFlag(*this, *call, WXNCIMStrings::DEEPINHERITANCE, "deepInheritance", "cimxmlpa::EnumerateClassNamesOperation", flag) ==
            Support::REFUSED)
            return;
        setDeepInheritance(flag);
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, "cimxmlpa::EnumerateClassNamesOperation::setRequest");
    }
}

EnumerateClassNamesOperation::~EnumerateClassNamesOperation() {}

void EnumerateClassNamesOperation::setErrorCode(int code)
{
    WexaEnumerateClassNamesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code, {1, 2, 3, 4, 5, 7}));
}

bool EnumerateClassNamesOperation::isValid() const
{
    return getErrorCode() == 0;
}

// As for EnumerateClasses, the collection is full before the reply is
// written. Class names are written as the repository holds them.
void EnumerateClassNamesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IntrinsicOperationSupport::writeResults(ostr, *this, getErrorCode(),
                                            "EnumerateClassNamesOperation",
                                            [](CIMXMLStream& out, const WXNString& name) {
                                                out.append("<CLASSNAME NAME=\"");
                                                out.append(name);
                                                out.append("\"/>\n");
                                            });
    ostr.flushOut();
}

}  // namespace cimxmlpa
