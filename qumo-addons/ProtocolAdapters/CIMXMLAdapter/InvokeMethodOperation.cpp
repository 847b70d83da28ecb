#include "InvokeMethodOperation.h"

#include <initializer_list>
#include <set>
#include <string>

#include "AdapterUtils.h"
#include "CIMOMException.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaActualParameter.h"
#include "DeclaredTyping.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "IntrinsicOperationSupport.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"

namespace cimxmlpa {

namespace {

const char* const kReadSource = "cimxmlpa::InvokeMethodOperation::initialize";
const char* const kWriteSource = "cimxmlpa::InvokeMethodOperation::writeResponse";

typedef WXNValSlist<WXNSmrPtr<IWexaActualParameter> > ParameterList;

// The statuses a method call reports; any other becomes FAILED.
const std::initializer_list<int> kKept = {1, 2, 3, 4, 6, 7, 17};

}  // namespace

// Reads before it stores the token, as GetInstance does.
InvokeMethodOperation::InvokeMethodOperation(IWexaOperationHandlerContext* context,
                                             WXNSmrPtr<WXNCIMMethodCall>& call,
                                             const WXNSmrPtr<qumo::security::ISecurityToken>& token)
    : WexaInvokeMethodOperationBase(context)
{
    initialize(call);
    setAuthorization(token);
}

InvokeMethodOperation::~InvokeMethodOperation() {}

void InvokeMethodOperation::initialize(WXNSmrPtr<WXNCIMMethodCall>& call)
{
    try {
        setNameSpace(call->getNameSpace());
        setOperationName(call->getMethodName());
        // The reader turns the LOCALINSTANCEPATH or LOCALCLASSPATH into
        // this parameter.
        const WXNSmrPtr<IWexaInstanceName> target =
            IntrinsicOperationSupport::readTargetPath(getOperationHandlerContext(), *call, WXNCIMStrings::OBJECTNAME);
        if (target.IsNull()) {
            AdapterUtils::log(kReadSource,
                              "No InstanceName or ClassName specified for extrinsic method " +
                                  call->getMethodName(),
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return;
        }
        setInstanceName(target);
        setClassName(target->getClassname());
        // Before any provider is asked: the class must be known here.
        WXNSmrPtr<IWexaClass> cimClass;
        IWexaOperationHandlerContext* context = getOperationHandlerContext();
        if (context != nullptr) {
            cimClass = context->getClass(getNameSpace(), target->getClassname());
            if (cimClass.IsNull()) {
                AdapterUtils::log(kReadSource,
                                  "Class " + target->getClassname() +
                                      " is not known in namespace " + getNameSpace(),
                                  WexaTraceLog::WEXA_ERROR);
                setErrorCode(6);
                return;
            }
        }
        WXNSmrPtr<ParameterList> inputs = readInputParameters(*call, target->getClassname());
        if (inputs.IsNull())
            return;
        // A method the class does not declare is the provider's to refuse.
        const qumo::IMethodDef* method =
            cimClass.IsNull() ? nullptr
                              : DeclaredTyping::findMethod(*cimClass, call->getMethodName());
        if (method != nullptr) {
            inputs = typedInputs(*method, *inputs);
            if (inputs.IsNull())
                return;
        }
        setInputParameters(inputs);
    } catch (const WexaBaseException& e) {
        IntrinsicOperationSupport::recordCaught(*this, e, kReadSource);
    }
}

// The target entries the reader added are handed on too; a PARAMVALUE named
// like one of them is therefore a duplicate.
WXNSmrPtr<ParameterList> InvokeMethodOperation::readInputParameters(const WXNCIMMethodCall& call,
                                                                    const WXNString& className)
{
    WXNSmrPtr<ParameterList> inputs(new ParameterList());
    std::set<std::string> seen;
    const WXNCIMMethodCall::ParameterListPtr parameters = call.getParameterListPtr();
    if (parameters.IsNull())
        return inputs;
    WXNValSlistIterator<WXNSmrPtr<WXNCIMParamValue> > it(*parameters);
    while (it()) {
        const WXNSmrPtr<WXNCIMParamValue>& parameter = it.key();
        if (parameter->isUnknownType()) {
            AdapterUtils::log(kReadSource,
                              "Unknown PARAMTYPE: PARAMVALUE NAME=" + parameter->getName() +
                                  " PARAMTYPE=" + parameter->getInternalTypeName() + " on method " +
                                  call.getMethodName() + " for class " + className,
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return WXNSmrPtr<ParameterList>();
        }
        const WXNString name = WXNString::toLowerCase(parameter->getName());
        if (!seen.insert(std::string(name.data(), name.length())).second) {
            AdapterUtils::log(kReadSource, "Duplicate Input Parameter: " + name,
                              WexaTraceLog::WEXA_ERROR);
            setErrorCode(4);
            return WXNSmrPtr<ParameterList>();
        }
        WXNSmrPtr<IWexaActualParameter> shared;
        CopySmrPtr(shared, parameter);
        inputs->append(shared);
    }
    return inputs;
}

namespace {

bool isTargetEntry(const WXNString& name)
{
    return name.equalsIgnoreCase(WXNCIMStrings::OBJECTNAME) ||
           name.equalsIgnoreCase(WXNCIMStrings::CLASSNAME);
}

// Declared with In(false): a result of the method, never one of its inputs.
bool isOutputOnly(const qumo::IParameterDef& declared)
{
    return declared.findQualifier("In", true) != nullptr && !DeclaredTyping::isSet(declared, "In");
}

}  // namespace

WXNSmrPtr<ParameterList> InvokeMethodOperation::typedInputs(const qumo::IMethodDef& method,
                                                            const ParameterList& given)
{
    WXNSmrPtr<ParameterList> typed(new ParameterList());
    std::set<std::string> present;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(given);
    while (it()) {
        const WXNSmrPtr<IWexaActualParameter>& parameter = it.key();
        const WXNString& name = parameter->getName();
        if (isTargetEntry(name)) {
            typed->append(parameter);
            continue;
        }
        const qumo::IParameterDef* declared = DeclaredTyping::findParameter(method, name);
        if (declared == nullptr || isOutputOnly(*declared)) {
            refuseInput("Method " + method.getName() + " has no input parameter " + name);
            return WXNSmrPtr<ParameterList>();
        }
        DeclaredTyping::Refusal refusal;
        const WXNSmrPtr<IWexaValue> value =
            DeclaredTyping::toDeclared(parameter->getValue(), *declared, &refusal);
        if (value.IsNull()) {
            refuseInput(DeclaredTyping::refusalText("Parameter", *declared, parameter->getValue(), refusal));
            return WXNSmrPtr<ParameterList>();
        }
        const WXNString lower = WXNString::toLowerCase(declared->getName());
        present.insert(std::string(lower.data(), lower.length()));
        typed->append(WXNSmrPtr<IWexaActualParameter>(
            new CWexaActualParameter(declared->getName(), value)));
    }
    for (IParameterDefIteratorRef all = method.getParameterDefs(); all->hasNext();) {
        const qumo::IParameterDef& declared = all->next();
        const WXNString lower = WXNString::toLowerCase(declared.getName());
        if (DeclaredTyping::isSet(declared, "Required") && !isOutputOnly(declared) &&
            present.count(std::string(lower.data(), lower.length())) == 0) {
            refuseInput("The required parameter " + declared.getName() + " of method " +
                        method.getName() + " is missing");
            return WXNSmrPtr<ParameterList>();
        }
    }
    return typed;
}

void InvokeMethodOperation::refuseInput(const WXNString& reason)
{
    AdapterUtils::log(kReadSource, reason, WexaTraceLog::WEXA_ERROR);
    setErrorContext(CIMOMException(kReadSource, reason, 4));
}

void InvokeMethodOperation::setErrorCode(int code)
{
    WexaInvokeMethodOperationBase::setErrorCode(IntrinsicOperationSupport::keepStatus(code, kKept));
}

bool InvokeMethodOperation::isValid() const
{
    return getErrorCode() == 0;
}

void InvokeMethodOperation::writeResponse(WXNGenericHTTPOStream& httpStream)
{
    // The handler stores a provider's error as it came, and this base keeps
    // its code; a method call reports only the codes of its table, so one
    // outside it (an invalid-query status, say) is recorded again, mapped.
    const int stored = getErrorCode();
    if (stored != 0 && IntrinsicOperationSupport::keepStatus(stored, kKept) != stored)
        setErrorCode(stored);
    CIMXMLStream ostr(httpStream);
    const WXNString method = getMethodName();
    ostr.append("<SIMPLERSP><METHODRESPONSE NAME=\"");
    ostr.appendEscaped(method, 1);
    ostr.append("\">");
    if (getErrorCode() != 0) {
        IntrinsicOperationSupport::writeError(ostr, *this);
    } else {
        try {
            writeResults(ostr);
        } catch (...) {
            setErrorCode(1);
            AdapterUtils::log(kWriteSource,
                              "Unhandled Exception writing response for method " + method,
                              WexaTraceLog::WEXA_ERROR);
            CIMXMLUtil::streamError(ostr, 1, WXNString("Unhandled Exception"));
        }
    }
    ostr.append("</METHODRESPONSE></SIMPLERSP>");
    ostr.flushOut();
}

void InvokeMethodOperation::writeResults(CIMXMLStream& out)
{
    const WXNSmrPtr<IWexaValue> result = getReturn();
    if (result.IsNull()) {
        // The return value is optional in DSP0201; an empty VALUE keeps
        // clients that always read one content.
        out.append("<RETURNVALUE><VALUE></VALUE></RETURNVALUE>");
    } else {
        const WXNSmrPtr<IWexaType> type = result->getType();
        const bool embedded = !type.IsNull() && type->isObject();
        if (type.IsNull()) {
            out.append("<RETURNVALUE>");
        } else if (embedded) {
            out.append("<RETURNVALUE PARAMTYPE=\"string\" EmbeddedObject=\"instance\">");
        } else {
            out.append("<RETURNVALUE PARAMTYPE=\"");
            if (type->isReference())
                out.append("reference");
            else
                out.append(type->getName());
            out.append("\">");
        }
        CIMXMLUtil::streamValue(out, *result, true, false, embedded, false);
        out.append("</RETURNVALUE>");
    }
    const WXNSmrPtr<ParameterList> outputs = getOutputParameters();
    if (outputs.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*outputs);
    while (it())
        CIMXMLUtil::streamParameter(out, *it.key(), false, true);
}

}  // namespace cimxmlpa
