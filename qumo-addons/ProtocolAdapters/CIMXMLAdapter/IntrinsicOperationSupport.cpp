#include "IntrinsicOperationSupport.h"

#include <cctype>

#include "CIMOMException.h"
#include "CIMValueText.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "DeclaredTyping.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMStrings.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPUtil.h"
#include "WXNNetException.h"

namespace cimxmlpa {

ParamNameSet* IntrinsicOperationSupport::newParamNameSet(std::initializer_list<const char*> names)
{
    ParamNameSet* set = new ParamNameSet();
    for (const char* name : names)
        set->insert(WXNString(name));
    return set;
}

bool IntrinsicOperationSupport::beginReading(WexaOperationBase& op,
                                             const WXNSmrPtr<WXNCIMMethodCall>& call,
                                             const ParamNameSet& required,
                                             const ParamNameSet& optional)
{
    op.setNameSpace(call->getNameSpace());
    if (CIMXMLUtil::validateParameterNames(call, required, optional))
        return true;
    op.setErrorCode(4);
    return false;
}

void IntrinsicOperationSupport::recordCaught(WexaOperationBase& op, const WexaBaseException& e,
                                             const char* source)
{
    AdapterUtils::log(source,
                      "Caught " + e.getType() + "; Code: " + WXNString::itoa(e.getCode()) +
                          "; Msg: " + e.getMessage(),
                      WexaTraceLog::WEXA_ERROR);
    op.setErrorCode(1);
}

IntrinsicOperationSupport::Outcome IntrinsicOperationSupport::readTyped(WexaOperationBase& op,
                                                                       const WXNCIMMethodCall& call,
                                                                       const char* paramName,
                                                                       const char* logName, const char* source,
                                                                       const IWexaType& type,
                                                                       WXNSmrPtr<IWexaValue>& value)
{
    const WXNSmrPtr<WXNCIMParamValue> param = call.getParameterByName(paramName);
    const WXNSmrPtr<IWexaValue> given = param.IsNull() ? WXNSmrPtr<IWexaValue>() : param->getValue();
    if (given.IsNull())
        return ABSENT;
    const WXNString text = given->getAsString();
    const CIMValueText::Type typeOf = CIMValueText::typeOf(type.getName());
    value = CIMValueText::read(typeOf, text.isNull() ? "" : text.data(), text.length(), CIMValueText::cimXml);
    if (!value.IsNull())
        return READ;
    AdapterUtils::log(source, WXNString("Invalid value for ") + logName + ": " + WXNHTTPUtil::forLog(text),
                      WexaTraceLog::WEXA_ERROR);
    if (op.getErrorCode() != 0) {
        op.setErrorCode(4);
    } else {
        // Named as DSP0200 spells it, whatever the case the request used.
        WXNString name(logName);
        if (name.length() > 0)
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        op.setErrorContext(
            CIMOMException(source, CIMValueText::refusal("Parameter", name, type, text, CIMValueText::cimXml), 4));
    }
    return REFUSED;
}

IntrinsicOperationSupport::Outcome IntrinsicOperationSupport::readFlag(WexaOperationBase& op,
                                                                      const WXNCIMMethodCall& call,
                                                                      const char* paramName,
                                                                      const char* logName, const char* source,
                                                                      bool& flag)
{
    WXNSmrPtr<IWexaValue> value;
    const Outcome outcome = readTyped(op, call, paramName, logName, source, *CWexaType::boolean, value);
    if (outcome == READ)
        flag = value->getAsBool();
    return outcome;
}

IntrinsicOperationSupport::Outcome IntrinsicOperationSupport::readCount(WexaOperationBase& op,
                                                                       const WXNCIMMethodCall& call,
                                                                       const char* paramName,
                                                                       const char* logName, const char* source,
                                                                       WXNuint32& count)
{
    WXNSmrPtr<IWexaValue> value;
    const Outcome outcome = readTyped(op, call, paramName, logName, source, *CWexaType::uint32, value);
    if (outcome == READ)
        count = value->getAsUInt();
    return outcome;
}

bool IntrinsicOperationSupport::readUnusedFlags(WexaOperationBase& op, const WXNCIMMethodCall& call,
                                                std::initializer_list<std::pair<const char*, const char*>> flags,
                                                const char* source)
{
    for (const auto& f : flags) {
        bool ignored = false;
        if (readFlag(op, call, f.first, f.second, source, ignored) == REFUSED)
            return false;
    }
    return true;
}

WXNSmrPtr<IWexaInstanceName> IntrinsicOperationSupport::readInstancePath(
    const WXNCIMMethodCall& call, const char* paramName)
{
    const WXNSmrPtr<WXNCIMParamValue> param = call.getParameterByName(paramName);
    if (param.IsNull())
        return WXNSmrPtr<IWexaInstanceName>();
    const WXNSmrPtr<IWexaValue> value = param->getValue();
    if (value.IsNull())
        return WXNSmrPtr<IWexaInstanceName>();
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !type->isReference())
        return WXNSmrPtr<IWexaInstanceName>();
    return value->getReference();
}

WXNSmrPtr<IWexaInstanceName> IntrinsicOperationSupport::readTargetPath(IWexaOperationHandlerContext* context,
                                                                    const WXNCIMMethodCall& call,
                                                                    const char* paramName)
{
    const WXNSmrPtr<IWexaInstanceName> path = readInstancePath(call, paramName);
    if (path.IsNull())
        return path;
    const WXNSmrPtr<IWexaClass> cimClass =
        DeclaredTyping::findClass(context, call.getNameSpace(), path->getClassname());
    if (cimClass.IsNull())
        return path;
    bool respelled = false;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    for (size_t i = 0; i < path->getNumberOfKeyProperties(); ++i) {
        const WXNSmrPtr<IWexaProperty> key = path->getKeyPropertyAt(i);
        const qumo::IPropertyDef* declared =
            key.IsNull() ? nullptr : DeclaredTyping::findProperty(*cimClass, key->getName());
        if (declared == nullptr || declared->getName().equals(key->getName())) {
            keys->append(key);
            continue;
        }
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(declared->getName(), key->getValue(), true)));
        respelled = true;
    }
    if (!respelled)
        return path;
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(path->getClassname(), keys, path->getNameSpacePath()));
}

WXNSmrPtr<WXNValSlist<WXNString> > IntrinsicOperationSupport::readPropertyList(
    const WXNCIMMethodCall& call)
{
    const WXNSmrPtr<WXNCIMParamValue> param = call.getParameterByName(WXNCIMStrings::PROPERTYLIST);
    if (param.IsNull())
        return WXNSmrPtr<WXNValSlist<WXNString> >();
    const WXNSmrPtr<IWexaValue> value = param->getValue();
    if (value.IsNull())
        return WXNSmrPtr<WXNValSlist<WXNString> >();
    return AdapterUtils::convert(value->getArray(), true);
}

int IntrinsicOperationSupport::keepStatus(int code, std::initializer_list<int> kept)
{
    for (int k : kept)
        if (k == code)
            return code;
    return 1;
}

void IntrinsicOperationSupport::writeResponseStart(std::ostream& out,
                                                   const WXNString& operationName, bool lineBreaks)
{
    const char* const lineEnd = lineBreaks ? "\n" : "";
    out << "<SIMPLERSP>" << lineEnd << "<IMETHODRESPONSE NAME=\"" << operationName << "\">"
        << lineEnd;
}

void IntrinsicOperationSupport::writeResponseEnd(std::ostream& out)
{
    out << "</IMETHODRESPONSE></SIMPLERSP>";
}

void IntrinsicOperationSupport::writeError(std::ostream& out, const WexaOperationBase& op)
{
    CIMXMLUtil::streamError(out, op.getErrorContext());
}

void IntrinsicOperationSupport::writeEmptyResponse(WXNGenericHTTPOStream& target,
                                                   const WexaOperationBase& op)
{
    CIMXMLStream ostr(target);
    writeResponseStart(ostr, op.getOperationName());
    if (op.getErrorCode() != 0)
        writeError(ostr, op);
    writeResponseEnd(ostr);
    ostr.flushOut();
}

void IntrinsicOperationSupport::writeStatusError(std::ostream& out, int status,
                                                 const WexaOperationBase& op)
{
    CIMXMLUtil::streamError(out, status, op.getErrorContext());
}

void IntrinsicOperationSupport::recordLoopFailure(WexaOperationBase& op, int status,
                                                  const char* className)
{
    op.setErrorCode(status);
    AdapterUtils::log(WXNString("cimxmlpa::") + className + "::writeResponse",
                      "Exception while writing response. err=" + WXNString::itoa(status),
                      WexaTraceLog::WEXA_ERROR);
}

int IntrinsicOperationSupport::storedFailure(const WexaOperationBase& op)
{
    const int code = op.getErrorCode();
    if (code != 0)
        return code;
    // Once a result was taken, the collection keeps a later status to itself;
    // the error the handler stored with it tells of the failure.
    const WXNSmrPtr<WexaBaseException> stored = op.getErrorContext();
    if (stored.IsNull())
        return 0;
    return stored->getCode() != 0 ? stored->getCode() : 1;
}

void IntrinsicOperationSupport::writeFailure(CIMXMLStream& out, const WexaOperationBase& op,
                                             int status, bool begun, const char* className)
{
    if (!begun) {
        const int code = op.getErrorCode();
        writeStatusError(out, code != 0 ? code : 1, op);
        writeResponseEnd(out);
        return;
    }
    const WXNString text =
        "Reply abandoned after its results began; the connection is closed. err=" +
        WXNString::itoa(status);
    AdapterUtils::log(WXNString("cimxmlpa::") + className + "::writeResponse", text,
                      WexaTraceLog::WEXA_ERROR);
    out.abandon();
    throw WXNNetException(text, 0);
}

}  // namespace cimxmlpa
