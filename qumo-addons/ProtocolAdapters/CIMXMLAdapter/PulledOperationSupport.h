// cimxmlpa::PulledOperationSupport: what the eleven pulled-enumeration
// operations share beyond the intrinsic operations' support: the reading of
// their counts, flags, filters and enumeration context, and the frame of a
// reply that carries a batch, the EnumerationContext and EndOfSequence.
//
// Request values written to the log are escaped (control characters and
// the backslash as "\xNN"), so a request can never forge a line of its own.
//
// Static functions only; they hold no state and are safe from any request
// thread. The operations are borrowed.
#ifndef CIMXMLPA_PULLED_OPERATION_SUPPORT_H
#define CIMXMLPA_PULLED_OPERATION_SUPPORT_H

#include "AdapterUtils.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CIMXMLWriter.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IntrinsicOperationSupport.h"
#include "StreamedBatch.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMStrings.h"
#include "WXNNetException.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;

namespace cimxmlpa {

// The intrinsic operations' readings of flags and counts (readFlag,
// readCount, Outcome) are theirs too.
class PulledOperationSupport : public IntrinsicOperationSupport {
public:
    // A request's value as a log line may carry it.
    static WXNString forLog(const WXNString& value);

    // ContinueOnError, read as every flag: false reads, true is refused
    // with 26, a text no flag has as readFlag refuses it.
    static Outcome readContinueOnError(WexaOperationBase& op, const WXNCIMMethodCall& call,
                                       const char* source);
    // A non-empty FilterQueryLanguage, then a non-empty FilterQuery, is
    // refused with status 25. stopAtFirst: the second is not examined once
    // the first was refused. True when either was refused.
    static bool refuseFilters(WexaOperationBase& op, const WXNCIMMethodCall& call,
                              const char* source, bool stopAtFirst);
    // The EnumerationContext of a Pull or Close; an empty one logs
    // "Missing EnumerationContext parameter." and records status 4.
    static bool readEnumerationContext(WexaOperationBase& op, const WXNCIMMethodCall& call,
                                       const char* source, WXNString& context);

    // MaxObjectCount, OperationTimeout, then ContinueOnError onto an Open;
    // false when one is refused (the reading then ends).
    template <class Op>
    static bool readOpenTail(Op& op, const WXNCIMMethodCall& call, const char* source);
    // The ClassName an Open of a class's instances names, as op's class
    // name; an empty one logs "Missing ClassName parameter." from source,
    // records status 4 and returns false.
    template <class Op>
    static bool readClassName(Op& op, const WXNCIMMethodCall& call, const char* source);
    // The InstanceName an Open of references or associators starts from
    // (its class becomes op's class name), then ResultClass and Role when
    // given. Without a path, "Missing ClassName parameter." is logged from
    // source, status 4 recorded and false returned.
    template <class Op>
    static bool readAssociationSource(Op& op, const WXNCIMMethodCall& call, const char* source);
    // The whole reading of a Pull: the EnumerationContext, then
    // MaxObjectCount (a refused one leaves only its status). A failure is
    // recorded on op and logged from source.
    template <class Op>
    static void readPull(Op& op, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                         const ParamNameSet& required, const ParamNameSet& optional,
                         const char* source);

    // The class whose origins and properties an instance is written with:
    // its own class in nameSpace, or with deepInheritance false the
    // requestedClass as found among its ancestors. Null, after a line
    // logged from source, when either cannot be found.
    static WXNSmrPtr<IWexaClass> findOriginClass(IWexaOperationHandlerContext* context,
                                                 const WXNString& nameSpace,
                                                 const WXNString& requestedClass,
                                                 bool deepInheritance, const IWexaObject& instance,
                                                 const char* source);
    // The properties written for DeepInheritance false: those the requested
    // class and its ancestors define (the requested class first, each class
    // in its metadata's order), that the instance has and that the
    // lower-cased PropertyList, when there is one, names.
    static CIMXMLUtil::PropertyList buildDeepInheritancePropertyList(
        const CIMXMLUtil::PropertyList& requested, const WXNSmrPtr<IWexaObject>& instance,
        const WXNSmrPtr<IWexaClass>& requestedClass);

    // One instance of a batch written with its path. With deepInheritance
    // false, only what buildDeepInheritancePropertyList keeps of
    // propertyList; findClass(instance) gives the class for that and, with
    // classOrigin, for the origins (it is not asked otherwise).
    template <class FindClass>
    static void writeInstanceWithPath(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance,
                                      bool deepInheritance, bool classOrigin,
                                      const CIMXMLUtil::PropertyList& propertyList,
                                      FindClass findClass)
    {
        WXNSmrPtr<IWexaClass> originClass;
        writeInstanceWithPath(out, instance, deepInheritance, classOrigin, propertyList,
                              findClass, originClass);
    }
    // The same with a class handle the caller keeps from one instance to
    // the next (even a null one costs an allocation).
    template <class FindClass>
    static void writeInstanceWithPath(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance,
                                      bool deepInheritance, bool classOrigin,
                                      const CIMXMLUtil::PropertyList& propertyList,
                                      FindClass findClass, WXNSmrPtr<IWexaClass>& originClass);

    // The options an instance-with-path batch is written with, read from
    // the operation at its first result (by then the handler has copied the
    // Open's options in).
    class InstanceWithPathOptions {
    public:
        template <class Operation, class FindClass>
        void write(CIMXMLStream& out, const WXNSmrPtr<IWexaObject>& instance, Operation& op,
                   FindClass findClass)
        {
            if (!_read) {
                _deep = op.getDeepInheritance();
                _origin = op.getClassOrigin();
                _stored = op.getPropertyList();
                _read = true;
            }
            writeInstanceWithPath(out, instance, _deep, _origin, _stored, findClass, _class);
        }

    private:
        bool _read = false;
        bool _deep = true;
        bool _origin = false;
        CIMXMLUtil::PropertyList _stored;
        WXNSmrPtr<IWexaClass> _class;
    };

    // Ends the enumeration of context for op's caller after a reply that
    // could not be completed; a failure of the close is only logged.
    static void closeEnumeration(IWexaOperationHandlerContext* handlerContext,
                                 WexaOperationBase& op, const WXNString& context);

    // The reply of an Open or a Pull (handlerContext: op's, to close the
    // enumeration with): the batch, then "</IRETURNVALUE>",
    // whatever afterResults(out) writes, the EnumerationContext and the
    // EndOfSequence. status is what the collection's waitForResponse gave;
    // a non-zero one is answered with its ERROR element alone. A failure
    // while the batch is written is recorded on op and logged from
    // "cimxmlpa::" + className + "::writeResponse"; the enumeration is then
    // closed, since the results not written are gone from it. A failure
    // before any result was taken is answered with its ERROR element; once
    // one was, the reply is abandoned (nothing more is written, the
    // connection is closed and WXNNetException thrown), so a short batch
    // never reads as a whole one. lineBreaks: a line feed after "<SIMPLERSP>", the
    // IMETHODRESPONSE start tag and "<IRETURNVALUE>". streamed: the batch
    // written while the handler handed it over (out is its stream), when it
    // began; its failure is handled here as one of writeOne.
    template <class T, class Op, class WriteOne, class AfterResults>
    static void writeBatch(CIMXMLStream& out, Op& op, IWexaOperationHandlerContext* handlerContext,
                           int status, const char* className, WriteOne writeOne, bool lineBreaks,
                           AfterResults afterResults, const StreamedBatch* streamed = nullptr);
    template <class T, class Op, class WriteOne>
    static void writeBatch(CIMXMLStream& out, Op& op, IWexaOperationHandlerContext* handlerContext,
                           int status, const char* className, WriteOne writeOne,
                           const StreamedBatch* streamed = nullptr)
    {
        writeBatch<T>(out, op, handlerContext, status, className, writeOne, false,
                      [](CIMXMLStream&) {}, streamed);
    }

private:
    PulledOperationSupport() = delete;

    // After a failed batch: closes the enumeration unless it has ended,
    // then answers with the ERROR element (nothing written yet) or
    // abandons the reply (throws).
    static void endFailedBatch(CIMXMLStream& out, WexaOperationBase& op,
                               IWexaOperationHandlerContext* handlerContext, int failure,
                               bool begun, const WXNString& context, bool endOfSequence,
                               const char* className);
};

template <class Op>
bool PulledOperationSupport::readOpenTail(Op& op, const WXNCIMMethodCall& call, const char* source)
{
    WXNuint32 count = 0;
    Outcome outcome = readCount(op, call, "MaxObjectCount", "maxObjectCount", source, count);
    if (outcome == REFUSED)
        return false;
    if (outcome == READ)
        op.setMaxObjectCount(count);
    outcome = readCount(op, call, "OperationTimeout", "operationTimeout", source, count);
    if (outcome == REFUSED)
        return false;
    if (outcome == READ)
        op.setOperationTimeout(count);
    outcome = readContinueOnError(op, call, source);
    if (outcome == REFUSED)
        return false;
    if (outcome == READ)
        op.setContinueOnError(false);
    return true;
}

template <class Op>
bool PulledOperationSupport::readClassName(Op& op, const WXNCIMMethodCall& call,
                                           const char* source)
{
    const WXNString className = call.getParameterValueByName(WXNCIMStrings::CLASSNAME);
    if (className.length() == 0) {
        AdapterUtils::log(source, "Missing ClassName parameter.", WexaTraceLog::WEXA_ERROR);
        op.setErrorCode(4);
        return false;
    }
    op.setClassName(className);
    return true;
}

template <class Op>
bool PulledOperationSupport::readAssociationSource(Op& op, const WXNCIMMethodCall& call,
                                                   const char* source)
{
    // A reference without a path names no source either.
    const WXNSmrPtr<IWexaInstanceName> instance =
        IntrinsicOperationSupport::readInstancePath(call, WXNCIMStrings::INSTANCENAME);
    if (instance.IsNull()) {
        AdapterUtils::log(source, "Missing ClassName parameter.", WexaTraceLog::WEXA_ERROR);
        op.setErrorCode(4);
        return false;
    }
    op.setSourceInstance(instance);
    op.setClassName(instance->getClassname());
    const WXNString resultClass = call.getParameterValueByName(WXNCIMStrings::RESULTCLASS);
    if (resultClass.length() != 0)
        op.setResultClass(resultClass);
    const WXNString role = call.getParameterValueByName(WXNCIMStrings::ROLE);
    if (role.length() != 0)
        op.setRole(role);
    return true;
}

template <class Op>
void PulledOperationSupport::readPull(Op& op, WXNSmrPtr<WXNCIMMethodCall>& methodCall,
                                      const ParamNameSet& required, const ParamNameSet& optional,
                                      const char* source)
{
    try {
        if (!IntrinsicOperationSupport::beginReading(op, methodCall, required, optional))
            return;
        const WXNCIMMethodCall& call = *methodCall;
        WXNString context;
        if (!readEnumerationContext(op, call, source, context))
            return;
        op.setEnumerationContext(context);
        WXNuint32 count = 0;
        if (readCount(op, call, WXNCIMStrings::MAX_OBJECT_COUNT, "maxObjectCount", source,
                      count) == READ)
            op.setMaxObjectCount(count);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(op, e, source);
    }
}

template <class FindClass>
void PulledOperationSupport::writeInstanceWithPath(CIMXMLStream& out,
                                                   const WXNSmrPtr<IWexaObject>& instance,
                                                   bool deepInheritance, bool classOrigin,
                                                   const CIMXMLUtil::PropertyList& propertyList,
                                                   FindClass findClass,
                                                   WXNSmrPtr<IWexaClass>& originClass)
{
    if (!deepInheritance || classOrigin)
        originClass = findClass(instance);
    // The common case writes with the list as it is, without a counted copy.
    if (deepInheritance) {
        CIMXMLWriter::wrappedInstance(out, CIMXMLWriter::INSTANCE_WITH_PATH, *instance,
                                      propertyList, true, originClass, classOrigin);
        return;
    }
    CIMXMLWriter::wrappedInstance(
        out, CIMXMLWriter::INSTANCE_WITH_PATH, *instance,
        buildDeepInheritancePropertyList(propertyList, instance, originClass), true, originClass,
        classOrigin);
}

template <class T, class Op, class WriteOne, class AfterResults>
void PulledOperationSupport::writeBatch(CIMXMLStream& out, Op& op,
                                        IWexaOperationHandlerContext* handlerContext, int status,
                                        const char* className, WriteOne writeOne, bool lineBreaks,
                                        AfterResults afterResults, const StreamedBatch* streamed)
{
    WexaMultiResponseOperationBase<T>& results = op;
    // A streamed batch that began has its start and first results out, and
    // the collection counted them: no status is reported over them.
    bool begun = streamed != nullptr && streamed->begun();
    int failure = begun ? streamed->failure() : 0;
    if (!begun) {
        IntrinsicOperationSupport::writeResponseStart(out, op.getOperationName(), lineBreaks);
        if (status != 0) {
            CIMXMLUtil::streamError(out, status, op.getErrorContext());
            IntrinsicOperationSupport::writeResponseEnd(out);
            return;
        }
    }
    const char* const start = lineBreaks ? "<IRETURNVALUE>\n" : "<IRETURNVALUE>";
    // IRETURNVALUE opens with the first result, so that a failure before it
    // still gets its ERROR element.
    try {
        while (failure == 0 && results.hasNext()) {
            const T item = results.next();
            if (!begun) {
                out << start;
                begun = true;
            }
            writeOne(out, item);
        }
    } catch (const WexaBaseException& e) {
        failure = e.getCode() != 0 ? e.getCode() : 1;
    } catch (...) {
        failure = 1;
    }
    if (failure != 0) {
        endFailedBatch(out, op, handlerContext, failure, begun, op.getEnumerationContext(),
                       op.getEndOfSequence(), className);
        return;
    }
    if (!begun)
        out << start;
    out << "</IRETURNVALUE>";
    afterResults(out);
    CIMXMLUtil::streamEnumerationContext(out, op.getEnumerationContext());
    CIMXMLUtil::streamEndOfSequence(out, op.getEndOfSequence());
    IntrinsicOperationSupport::writeResponseEnd(out);
}

}  // namespace cimxmlpa

#endif
