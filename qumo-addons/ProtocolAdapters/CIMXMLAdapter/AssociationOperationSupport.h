// cimxmlpa::AssociationOperationSupport: what Associators, AssociatorNames,
// References and ReferenceNames share: reading the source object, the
// filters and the object options, the statuses they keep, and their replies
// of objects or of paths.
//
// Static functions only; they hold no state and are safe from any request
// thread. The operations and the handler context are borrowed.
#ifndef CIMXMLPA_ASSOCIATION_OPERATION_SUPPORT_H
#define CIMXMLPA_ASSOCIATION_OPERATION_SUPPORT_H

#include "AssociationObjectWriter.h"
#include "CIMXMLStream.h"
#include "IWexaInstanceName.h"
#include "IWexaValue.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNSmrPtr.h"
#include "WexaAssociatorsBase.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaOperationBase.h"
#include "WexaReferencesBase.h"

class IWexaOperationHandlerContext;

namespace cimxmlpa {

class AssociationOperationSupport {
public:
    // The first reading steps, then ObjectName as an instance path (its
    // keys named as context's class declares them), whose class becomes
    // op's class name. Null when the reading ends here: a missing or
    // non-reference ObjectName logs missingText at error from source and
    // records status 4. trace: the source's class is logged.
    static WXNSmrPtr<IWexaInstanceName> readSource(WexaOperationBase& op,
                                                   IWexaOperationHandlerContext* context,
                                                   const WXNSmrPtr<WXNCIMMethodCall>& call,
                                                   const ParamNameSet& required,
                                                   const ParamNameSet& optional,
                                                   const char* source, const char* missingText,
                                                   bool trace);

    // AssocClass, ResultClass, Role and ResultRole; an empty one is the
    // same as none. trace: each one set is logged from source.
    static void readAssociatorFilters(WexaAssociatorsBase& op, const WXNCIMMethodCall& call,
                                      const char* source, bool trace);
    // ResultClass and Role; keepEmpty hands an empty (or absent) one on as
    // it is instead of leaving it unset.
    static void readReferenceFilters(WexaReferencesBase& op, const WXNCIMMethodCall& call,
                                     const char* source, bool trace, bool keepEmpty);

    // IncludeClassOrigin, then PropertyList, onto an operation that returns
    // objects. False when IncludeClassOrigin's text is invalid (logged from
    // source); status 4 is then recorded.
    template <class Op>
    static bool readObjectOptions(Op& op, const WXNCIMMethodCall& call, const char* source);

    // The statuses the four report: NOT_FOUND becomes INVALID_PARAMETER,
    // any other not reported becomes 1 (CIM_ERR_FAILED).
    static int keptStatus(int code);

    // The reply of Associators or References: one VALUE.OBJECTWITHPATH per
    // result. status is what the collection's waitForResponse gave; source
    // names the writer in log lines of the objects' metadata.
    template <class Op>
    static void writeObjects(WXNGenericHTTPOStream& target, Op& op, int status,
                             IWexaOperationHandlerContext* context, const char* className,
                             const char* source);
    // The reply of AssociatorNames or ReferenceNames: one OBJECTPATH per
    // result.
    static void writePaths(WXNGenericHTTPOStream& target,
                           WexaMultiResponseOperationBase<WXNSmrPtr<IWexaInstanceName> >& op,
                           int status, const char* className);

private:
    AssociationOperationSupport() = delete;
};

template <class Op>
bool AssociationOperationSupport::readObjectOptions(Op& op, const WXNCIMMethodCall& call,
                                                    const char* source)
{
    bool origin = false;
    if (IntrinsicOperationSupport::readFlag(op, call, WXNCIMStrings::INCLUDECLASSORIGIN, "includeClassOrigin", source, origin) ==
        IntrinsicOperationSupport::REFUSED)
        return false;
    op.setClassOrigin(origin);
    op.setPropertyList(IntrinsicOperationSupport::readPropertyList(call));
    return IntrinsicOperationSupport::readUnusedFlags(op, call, {{WXNCIMStrings::INCLUDEQUALIFIERS, "includeQualifiers"}},
                                                      source);
}

template <class Op>
void AssociationOperationSupport::writeObjects(WXNGenericHTTPOStream& target, Op& op, int status,
                                               IWexaOperationHandlerContext* context,
                                               const char* className, const char* source)
{
    CIMXMLStream ostr(target);
    const CIMXMLUtil::PropertyList properties = op.getPropertyList();
    const bool classOrigin = op.getClassOrigin();
    IntrinsicOperationSupport::writeResults(
        ostr, op, status, className, [&](CIMXMLStream& out, const WXNSmrPtr<IWexaValue>& item) {
            AssociationObjectWriter::write(out, item, context, properties, classOrigin, source);
        });
    ostr.flushOut();
}

}  // namespace cimxmlpa

#endif
