#include "AssociatorsOperation.h"

#include "AdapterUtils.h"
#include "AssociationObjectWriter.h"
#include "CIMXMLStream.h"
#include "IWexaValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::AssociatorsOperation::setRequest()";
const char* const kOriginSource = "cimxmlpa::AssociatorsOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::AssociatorsOperation::writeResponse()";

}  // namespace

ParamNameSetPtr AssociatorsOperation::reqParamSet(AssociatorsOperation::buildReqParamSet());
ParamNameSetPtr AssociatorsOperation::optParamSet(AssociatorsOperation::buildOptParamSet());

ParamNameSet* AssociatorsOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* AssociatorsOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::ASSOCCLASS, WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE,
         WXNCIMStrings::RESULTROLE, WXNCIMStrings::INCLUDECLASSORIGIN,
         WXNCIMStrings::INCLUDEQUALIFIERS, WXNCIMStrings::PROPERTYLIST});
}

AssociatorsOperation::AssociatorsOperation(IWexaOperationHandlerContext* context,
                                           WXNSmrPtr<WXNCIMMethodCall>& call,
                                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaAssociatorsOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

AssociatorsOperation::~AssociatorsOperation() {}

void AssociatorsOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readInstancePath(*call, WXNCIMStrings::OBJECTNAME);
        if (source.IsNull()) {
            AdapterUtils::log(
                kReadSource,
                "Missing required parameter OBJECTNAME, or OBJECTNAME is not a REFERENCE type",
                WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setSourceInstance(source);
        setClassName(source->getClassname());
        // An empty filter is the same as none.
        const WXNString assocClass = call->getParameterValueByName(WXNCIMStrings::ASSOCCLASS);
        if (assocClass.length() != 0)
            setAssociationClass(assocClass);
        const WXNString resultClass = call->getParameterValueByName(WXNCIMStrings::RESULTCLASS);
        if (resultClass.length() != 0)
            setResultClass(resultClass);
        const WXNString role = call->getParameterValueByName(WXNCIMStrings::ROLE);
        if (role.length() != 0)
            setRole(role);
        const WXNString resultRole = call->getParameterValueByName(WXNCIMStrings::RESULTROLE);
        if (resultRole.length() != 0)
            setResultRole(resultRole);
        const Support::BooleanText origin = Support::readBoolean(
            *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kOriginSource);
        if (origin == Support::BOOLEAN_INVALID) {
            setErrorCode(4);
            return;
        }
        setClassOrigin(Support::flagOf(origin, false));
        setPropertyList(Support::readPropertyList(*call));
    } catch (const WexaBaseException& e) {
        Support::recordCaught(*this, e, kReadSource);
    }
}

void AssociatorsOperation::setErrorCode(int code)
{
    WexaAssociatorsOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code == 6 ? 4 : code, {1, 2, 3, 4, 7}));
}

bool AssociatorsOperation::isValid() const
{
    return getErrorCode() == 0;
}

void AssociatorsOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IWexaOperationHandlerContext* const context = getOperationHandlerContext();
    const CIMXMLUtil::PropertyList properties = getPropertyList();
    const bool classOrigin = getClassOrigin();
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "AssociatorsOperation",
        [&](CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& item) {
            AssociationObjectWriter::write(out, item, context, properties, classOrigin,
                                           kWriteSource);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
