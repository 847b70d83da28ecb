// cimxmlpa::IntrinsicOperationSupport: what every intrinsic operation
// object of the adapter shares: its parameter-name sets, the first reading
// steps (namespace, name check), the reading of booleans, instance paths and
// property lists, the "Caught" log form, the status mapping and the frame of
// the IMETHODRESPONSE for single and multi results.
//
// Static functions only; they hold no state. The name sets are built when
// the plug-in is loaded and only read afterwards, so every function is safe
// from any request thread.
#ifndef CIMXMLPA_INTRINSIC_OPERATION_SUPPORT_H
#define CIMXMLPA_INTRINSIC_OPERATION_SUPPORT_H

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>

#include "AdapterUtils.h"
#include "CIMXMLHeldBytes.h"
#include "CIMXMLStream.h"
#include "CI_AutoPtr_U.h"
#include "IWexaInstanceName.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMMethodCall.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"
#include "WexaMultiResponseOperationBase.h"
#include "WexaOperationBase.h"
class WXNGenericHTTPOStream;

namespace cimxmlpa {

// Ordered by WXNString's less-than, which ignores case, so lookups do too.
typedef std::set<WXNString> ParamNameSet;
typedef CI_AutoPtr_U<ParamNameSet> ParamNameSetPtr;

class IntrinsicOperationSupport {
public:
    // The outcome of reading a typed parameter: not given (no IPARAMVALUE,
    // or one that holds no VALUE: the NULL that leaves the default), read,
    // or refused (logged from source, and the status recorded on op).
    enum Outcome { ABSENT, READ, REFUSED };

    // A new set of the names; the caller's static holder owns it.
    static ParamNameSet* newParamNameSet(std::initializer_list<const char*> names);

    // Reading steps every operation starts with: the call's namespace onto
    // the operation, then the name check against the two sets. False when
    // the check failed; status 4 is then recorded on the operation.
    static bool beginReading(WexaOperationBase& op, const WXNSmrPtr<WXNCIMMethodCall>& call,
                             const ParamNameSet& required, const ParamNameSet& optional);

    // The "Caught" form: one error line from source, then status 1.
    static void recordCaught(WexaOperationBase& op, const WexaBaseException& e,
                             const char* source);

    // A flag or a count of an intrinsic operation: the text of its VALUE
    // read by the one reader of the type's lexical form in CIM-XML's forms
    // (white space around a flag or a number carries nothing, as XML
    // Schema collapses it; a boolean is TRUE or FALSE in any letter case, a
    // count a uint32). Every VALUE is read, an empty one too, which holds
    // no number and no flag: a text the type does not take logs "Invalid
    // value for " + logName + ": " + the text from source and records
    // status 4 with the reader's words that name the parameter as DSP0200
    // spells it (logName, its first letter upper-case); a status
    // recorded before (a refused filter) stays the answer's. An absent or
    // NULL parameter leaves flag or count as it was.
    static Outcome readFlag(WexaOperationBase& op, const WXNCIMMethodCall& call, const char* paramName,
                            const char* logName, const char* source, bool& flag);
    static Outcome readCount(WexaOperationBase& op, const WXNCIMMethodCall& call, const char* paramName,
                             const char* logName, const char* source, WXNuint32& count);
    // The flags an operation takes and has no use for (LocalOnly of an
    // instance operation, IncludeQualifiers), read as readFlag reads every
    // flag and dropped; each entry is the name and the log name. False when
    // one was refused.
    static bool readUnusedFlags(WexaOperationBase& op, const WXNCIMMethodCall& call,
                                std::initializer_list<std::pair<const char*, const char*>> flags,
                                const char* source);

    // The path a parameter holds: null unless it is present, has a value
    // with a type, and the type is a reference.
    static WXNSmrPtr<IWexaInstanceName> readInstancePath(const WXNCIMMethodCall& call,
                                                         const char* paramName);
    // The same path with its keys named as the class the context describes
    // declares them: CIM names match in any letter case, and a provider
    // looks its keys up by the names it declared. The path as read where
    // the class is not described or names no such key.
    static WXNSmrPtr<IWexaInstanceName> readTargetPath(IWexaOperationHandlerContext* context,
                                                       const WXNCIMMethodCall& call,
                                                       const char* paramName);

    // PropertyList: the lower-cased texts of the array without duplicates,
    // in order; null when the parameter is absent or has no value.
    static WXNSmrPtr<WXNValSlist<WXNString> > readPropertyList(const WXNCIMMethodCall& call);

    // code when it is one of kept, else 1 (CIM_ERR_FAILED).
    static int keepStatus(int code, std::initializer_list<int> kept);

    // "<SIMPLERSP><IMETHODRESPONSE NAME=\"name\">" and its end; lineBreaks
    // puts a line feed after each of the two start tags.
    static void writeResponseStart(std::ostream& out, const WXNString& operationName,
                                   bool lineBreaks = false);
    static void writeResponseEnd(std::ostream& out);

    // The body of a single-result reply that failed: the ERROR element of
    // the operation's stored error (code 1 when there is none).
    static void writeError(std::ostream& out, const WexaOperationBase& op);
    // The whole reply of an operation without a result: an empty
    // IMETHODRESPONSE, or the ERROR element of op's stored error.
    static void writeEmptyResponse(WXNGenericHTTPOStream& target, const WexaOperationBase& op);

    // The frame of a multi-result reply around its results. status is what
    // the collection's waitForResponse gave; writeOne(out, item) writes one
    // result. A failure of the loop (its code, 1 for none) is recorded on the
    // operation and logged from "cimxmlpa::" + className + "::writeResponse";
    // so is a provider's failure stored after results began to flow, which
    // the collection no longer reports as its status. A failure before the
    // first result is answered with its ERROR element. After it, a short
    // result must never read as a whole one: the reply is abandoned (see
    // CIMXMLStream::abandon) and WXNNetException thrown, so that nothing more
    // is written and the connection closes.
    // lineBreaks: a line feed after "<SIMPLERSP>", the IMETHODRESPONSE start
    // tag and "<IRETURNVALUE>" (the ExecQuery form).
    // holdUntilEnd: the results are formatted aside and written only once
    // the operation has ended, so that a failure found after some of them
    // is still answered with its ERROR element; past HeldReplyLimit bytes
    // the reply begins after all, as without it.
    template <class T, class WriteOne>
    static void writeResults(CIMXMLStream& out, WexaMultiResponseOperationBase<T>& op,
                             int status, const char* className, WriteOne writeOne,
                             bool lineBreaks = false, bool holdUntilEnd = false);

    static const uint64_t HeldReplyLimit = 64u << 20;

private:
    IntrinsicOperationSupport() = delete;

    // The value of a typed parameter into value, as readFlag and readCount
    // read it.
    static Outcome readTyped(WexaOperationBase& op, const WXNCIMMethodCall& call, const char* paramName,
                             const char* logName, const char* source, const IWexaType& type,
                             WXNSmrPtr<IWexaValue>& value);

    static void writeStatusError(std::ostream& out, int status, const WexaOperationBase& op);
    static void recordLoopFailure(WexaOperationBase& op, int status, const char* className);
    // The code of a failure stored on op (1 for code 0), or 0.
    static int storedFailure(const WexaOperationBase& op);
    // The end of a reply that failed with status: its ERROR element while
    // no result was written, else the reply abandoned (throws).
    static void writeFailure(CIMXMLStream& out, const WexaOperationBase& op, int status,
                             bool begun, const char* className);
};

template <class T, class WriteOne>
void IntrinsicOperationSupport::writeResults(CIMXMLStream& out,
                                             WexaMultiResponseOperationBase<T>& op, int status,
                                             const char* className, WriteOne writeOne,
                                             bool lineBreaks, bool holdUntilEnd)
{
    writeResponseStart(out, op.getOperationName(), lineBreaks);
    if (status != 0) {
        writeStatusError(out, status, op);
        writeResponseEnd(out);
        return;
    }
    const char* const start = lineBreaks ? "<IRETURNVALUE>\n" : "<IRETURNVALUE>";
    // IRETURNVALUE opens with the first result, so that a failure before it
    // still gets its ERROR element.
    bool begun = false;
    int failure = 0;
    // Held results: formatted into held, whose blocks go to heldBytes.
    CIMXMLHeldBytes heldBytes;
    std::ostream heldTarget(&heldBytes);
    std::unique_ptr<CIMXMLStream> held;
    if (holdUntilEnd) {
        held.reset(new CIMXMLStream(heldTarget));
        held->shareMemoOf(out);
    }
    try {
        while (op.hasNext()) {
            const T item = op.next();
            if (held && held->bytesWritten() > HeldReplyLimit) {
                held->flushOut();
                held.reset();
                out << start;
                heldBytes.moveTo(out);
                begun = true;
            }
            if (!held && !begun) {
                out << start;
                begun = true;
            }
            writeOne(held ? *held : out, item);
        }
    } catch (const WexaBaseException& e) {
        failure = e.getCode() != 0 ? e.getCode() : 1;
    } catch (...) {
        failure = 1;
    }
    if (failure != 0)
        recordLoopFailure(op, failure, className);
    else
        failure = storedFailure(op);
    if (failure != 0) {
        writeFailure(out, op, failure, begun, className);
        return;
    }
    if (!begun)
        out << start;
    if (held) {
        held->flushOut();
        heldBytes.moveTo(out);
    }
    out << "</IRETURNVALUE>";
    writeResponseEnd(out);
}

}  // namespace cimxmlpa

#endif
