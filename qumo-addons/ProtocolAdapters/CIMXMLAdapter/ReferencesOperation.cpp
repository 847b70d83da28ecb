#include "ReferencesOperation.h"

#include "AdapterUtils.h"
#include "AssociationObjectWriter.h"
#include "CIMXMLStream.h"
#include "IWexaValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::ReferencesOperation::setRequest";
const char* const kWriteSource = "cimxmlpa::ReferencesOperation::writeResponse()";

}  // namespace

ParamNameSetPtr ReferencesOperation::reqParamSet(ReferencesOperation::buildReqParamSet());
ParamNameSetPtr ReferencesOperation::optParamSet(ReferencesOperation::buildOptParamSet());

ParamNameSet* ReferencesOperation::buildReqParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet({WXNCIMStrings::OBJECTNAME});
}

ParamNameSet* ReferencesOperation::buildOptParamSet()
{
    return IntrinsicOperationSupport::newParamNameSet(
        {WXNCIMStrings::RESULTCLASS, WXNCIMStrings::ROLE, WXNCIMStrings::INCLUDEQUALIFIERS,
         WXNCIMStrings::INCLUDECLASSORIGIN, WXNCIMStrings::PROPERTYLIST});
}

ReferencesOperation::ReferencesOperation(IWexaOperationHandlerContext* context,
                                         WXNSmrPtr<WXNCIMMethodCall>& call,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaReferencesOperationBase(context, 0)
{
    setAuthorization(token);
    setRequest(call);
}

ReferencesOperation::~ReferencesOperation() {}

void ReferencesOperation::setRequest(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    typedef IntrinsicOperationSupport Support;
    try {
        if (!Support::beginReading(*this, call, *reqParamSet, *optParamSet))
            return;
        const WXNSmrPtr<IWexaInstanceName> source =
            Support::readInstancePath(*call, WXNCIMStrings::OBJECTNAME);
        if (source.IsNull()) {
            AdapterUtils::log(kReadSource, "Missing ObjectName parameter.",
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setSourceInstance(source);
        setClassName(source->getClassname());
        // An empty filter is the same as none.
        const WXNString resultClass = call->getParameterValueByName(WXNCIMStrings::RESULTCLASS);
        if (resultClass.length() != 0)
            setResultClass(resultClass);
        const WXNString role = call->getParameterValueByName(WXNCIMStrings::ROLE);
        if (role.length() != 0)
            setRole(role);
        const Support::BooleanText origin = Support::readBoolean(
            *call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", kReadSource);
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

void ReferencesOperation::setErrorCode(int code)
{
    WexaReferencesOperationBase::setErrorCode(
        IntrinsicOperationSupport::keepStatus(code == 6 ? 4 : code, {1, 2, 3, 4, 7}));
}

bool ReferencesOperation::isValid() const
{
    return getErrorCode() == 0;
}

void ReferencesOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    CIMXMLStream ostr(httpStream);
    IWexaOperationHandlerContext* const context = getOperationHandlerContext();
    const CIMXMLUtil::PropertyList properties = getPropertyList();
    const bool classOrigin = getClassOrigin();
    IntrinsicOperationSupport::writeResults(
        ostr, *this, response->waitForResponse(), "ReferencesOperation",
        [&](CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& item) {
            AssociationObjectWriter::write(out, item, context, properties, classOrigin,
                                           kWriteSource);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa
