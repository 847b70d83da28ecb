#include "InvokeMethodOperation.h"

#include <sstream>

#include "AdapterUtils.h"
#include "CIMOMException.h"
#include "CWSManFaultCode.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "CreateModifyUtils.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "IWexaRepository.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "WSAddressingEPR.h"
#include "WSAddressingFactory.h"
#include "WSManCimInfo.h"
#include "WXNGenericHTTPOStream.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const WRITE_SOURCE = "InvokeMethodOperation::writeResponse";
const char* const INVALID_NAME = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidName";
const char* const INVALID_VALUE = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InvalidValue";
const char* const ADDRESSING_FAULT = "http://schemas.xmlsoap.org/ws/2004/08/addressing/fault";
const char* const TRIMMED = " \t\n";

typedef WXNValSlist<WXNSmrPtr<IWexaActualParameter> > ParameterList;

SOAPString toSoap(const WXNString& text)
{
    return text.isNull() ? SOAPString() : SOAPString(text.data(), text.length());
}

// A key value inside the double quotes of an object path: backslash and
// double quote escaped, so a value cannot end its key early.
WXNString quotedKeyValue(const WXNString& value)
{
    std::string out;
    const char* p = value.isNull() ? "" : value.data();
    for (size_t i = 0; i < value.length(); ++i) {
        if (p[i] == '\\' || p[i] == '"')
            out += '\\';
        out += p[i];
    }
    return WXNString(out.c_str());
}

// The text without surrounding spaces, tabs and line feeds, escaped for
// XML; trimmed first, since escaping turns a tab into a reference.
WXNString trimmedText(const SOAPStringPtr& text)
{
    if (text.IsNull())
        return WSManUtil::soapStringPtrToWXNString(text);
    SOAPString raw = *text;
    const SOAPString::size_type last = raw.find_last_not_of(TRIMMED);
    raw.erase(last == SOAPString::npos ? 0 : last + 1);
    raw.erase(0, raw.find_first_not_of(TRIMMED));
    return WSManUtil::soapStringToWXNString(raw);
}

}  // namespace

InvokeMethodOperation::InvokeMethodOperation(IWexaOperationHandlerContext* context,
                                             WXNSmrPtr<SOAPMessage>& requestMessage,
                                             const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                             const SOAPString& methodName)
    : WexaInvokeMethodOperationBase(context),
      mptr_requestSoapMessage(requestMessage),
      m_methodName(methodName),
      mptr_methodDef(nullptr)
{
    try {
        initialize(requestMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // A request missing what must be read (its header model, an
        // endpoint reference's parts) is the sender's error.
        throw WSManUtil::createCodeException(requestMessage, WSMAN_FAULT_INVALID_PARAMETER, 3,
                                             WSManUtil::describeCurrentException());
    }
    setAuthorization(token);
}

InvokeMethodOperation::~InvokeMethodOperation() {}

WXNSmrPtr<MessageContext> InvokeMethodOperation::getMsgContext(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull())
        sendException(message, "Input message has NULL context", WSMAN_FAULT_INTERNAL_ERROR, "", 4);
    return context;
}

WXNString InvokeMethodOperation::getMessageNamespace(const WXNSmrPtr<SOAPMessage>& message)
{
    return trimmedText(getMsgContext(message)->getCimNameSpace());
}

WXNString InvokeMethodOperation::getTargetClass(const WXNSmrPtr<SOAPMessage>& message)
{
    return trimmedText(getMsgContext(message)->getWsManInfo()->getTargetCIMClass());
}

WSManUtil::PropertyListPtr InvokeMethodOperation::getKeyProperties(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<WSManagementInfo> info = getMsgContext(message)->getWsManInfo();
    return WSManUtil::wsmanSelectorSetToPropertyList(info);
}

void InvokeMethodOperation::sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& reason,
                                          WSManFaultCode faultCode, const SOAPString& detailUri, int senderReciever)
{
    CreateModifyUtils::sendException(message, reason, faultCode, detailUri, senderReciever);
}

void InvokeMethodOperation::initialize(WXNSmrPtr<SOAPMessage>& requestMessage)
{
    const WXNString nameSpace = getMessageNamespace(requestMessage);
    setNameSpace(nameSpace);
    const WXNString className = getTargetClass(requestMessage);
    setClassName(className);
    setInstanceName(WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, getKeyProperties(requestMessage), WXNSmrPtr<IWexaNameSpacePath>())));
    WSManUtil::checkSelectorNames(requestMessage, false);
    const WXNString methodName = trimmedText(SOAPStringPtr(new SOAPString(m_methodName)));
    setOperationName(methodName);

    try {
        WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr)
            return;
        WXNSmrPtr<IWexaRepository> repo = manager->getRepository();
        WXNSmrPtr<WSManCimInfo> cim = getMsgContext(requestMessage)->getWSManCimInfo();
        if (repo.IsNull())
            sendException(requestMessage, "Metadata repository not found, or bad formed xml",
                          WSMAN_FAULT_INTERNAL_ERROR, "", 4);
        // Without a method element the reply could not be named: refused
        // before the method runs.
        if (cim.IsNull() || cim->getMethodQName().IsNull() || cim->getMethodName().IsNull())
            sendException(requestMessage, "Body has no " + toSoap(methodName) + "_INPUT method element",
                          WSMAN_FAULT_INVALID_PARAMETER, "", 3);
        WXNSmrPtr<IWexaClass> cls = repo->getClass(nameSpace, className);
        if (cls.IsNull())
            sendException(requestMessage, "Class " + toSoap(className) + " not found",
                          WSA_FAULT_DESTINATION_UNREACHABLE, ADDRESSING_FAULT, 3);
        mptr_methodDef = cls->findMethodDef(methodName, true);
        if (mptr_methodDef == nullptr)
            sendException(requestMessage,
                          "Method " + toSoap(methodName) + " not found in class " + toSoap(className),
                          WSA_FAULT_ACTION_NOT_SUPPORTED, "", 3);
        WXNSmrPtr<ParameterList> input = readInputParameters(requestMessage, nameSpace, repo, className);
        if (!input->isEmpty())
            setInputParameters(input);
    } catch (const CIMOMException& e) {
        std::ostringstream reason;
        e << reason;
        std::string prefix;
        std::string ns;
        throw WSManUtil::createException(
            requestMessage, CWSManFaultCode::getSubcodeValue(WSManUtil::cimStatusToWSManFault(e.getCode()), prefix, ns),
            3, reason.str(), SOAPDefinitions::SOAP_LOCALE_US, "", prefix, ns);
    }
}

WXNSmrPtr<ParameterList> InvokeMethodOperation::readInputParameters(const WXNSmrPtr<SOAPMessage>& message,
                                                                    const WXNString& nameSpace,
                                                                    const WXNSmrPtr<IWexaRepository>& repo,
                                                                    const WXNString& className)
{
    WXNSmrPtr<ParameterList> input(new ParameterList());
    WXNSmrPtr<WSManUtil::ValueList> arrayValues(new WSManUtil::ValueList());
    WXNString arrayName("");
    WXNSmrPtr<IWexaType> arrayType;
    auto storeArray = [&]() {
        input->append(WXNSmrPtr<IWexaActualParameter>(
            new CWexaActualParameter(arrayName, WXNSmrPtr<IWexaValue>(new CWexaValue(arrayValues, arrayType)))));
        arrayValues = WXNSmrPtr<WSManUtil::ValueList>(new WSManUtil::ValueList());
        arrayType = WXNSmrPtr<IWexaType>();
    };
    // A datetime element listed apart from the parameter element that holds it.
    const SOAPElement* wrapper = nullptr;
    const SOAPElement* wrapperOwner = nullptr;

    WXNSmrPtr<WSManCimInfo> cim = getMsgContext(message)->getWSManCimInfo();
    for (const WXNSmrPtr<SOAPElement>& element : cim->getInputElementVector()) {
        if (element.IsNull() || element->getQname().IsNull())
            continue;
        const WXNString name = WSManUtil::soapStringPtrToWXNString(element->getQname()->getLocalName());
        if (isDateTime(name, mptr_methodDef, element)) {
            wrapper = element.Get();
            wrapperOwner = element->getParent();
            continue;
        }
        if (mptr_methodDef->findParameterDef(name) == nullptr)
            sendException(message,
                          "Parameter " + toSoap(name) + " not found in method " + toSoap(mptr_methodDef->getName()) +
                              " of class " + toSoap(className),
                          WSMAN_FAULT_INVALID_PARAMETER, INVALID_NAME, 3);
        WXNSmrPtr<IWexaType> type = getTypeParameter(message, mptr_methodDef, name);
        // A wrapper counts only for the parameter element holding it,
        // wherever the wrapper's namespace put it in the listing.
        const SOAPElement* held = wrapperOwner == element.Get() ? wrapper : nullptr;
        wrapper = nullptr;
        wrapperOwner = nullptr;

        const std::size_t index =
            type->isArray() ? WSManUtil::arrayIndex(arrayValues, arrayName, name) : CIMValueText::whole;
        WXNSmrPtr<IWexaValue> value =
            getValueFromMethodParameter(message, nameSpace, repo, element, name, mptr_methodDef, held, index);
        if (type->isArray()) {
            if (WSManUtil::isArrayFinished(arrayValues, arrayName, name))
                storeArray();
            arrayValues->append(value);
            arrayName = name;
            if (arrayType.IsNull())
                arrayType = WXNSmrPtr<IWexaType>(new CWexaType(*type));
            continue;
        }
        if (WSManUtil::isArrayFinished(arrayValues, arrayName, name))
            storeArray();
        if (!value.IsNull())
            input->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(name, value)));
    }
    if (!arrayValues->isEmpty())
        storeArray();
    return input;
}

const qumo::IParameterDef& InvokeMethodOperation::parameterDef(const WXNSmrPtr<SOAPMessage>& message,
                                                                const qumo::IMethodDef* methodDef,
                                                                const WXNString& paramName)
{
    const qumo::IParameterDef* def = methodDef->findParameterDef(paramName);
    if (def == nullptr)
        sendException(message,
                      "Parameter " + toSoap(paramName) + " not found in method " + toSoap(methodDef->getName()),
                      WSMAN_FAULT_INVALID_PARAMETER, INVALID_NAME, 3);
    return *def;
}

WXNSmrPtr<IWexaType> InvokeMethodOperation::getTypeParameter(const WXNSmrPtr<SOAPMessage>& message,
                                                             const qumo::IMethodDef* methodDef,
                                                             const WXNString& paramName)
{
    const IWexaType& declared = parameterDef(message, methodDef, paramName).getType();
    if (isArrayEmbeddedInstances(message, methodDef, paramName, declared))
        return WXNSmrPtr<IWexaType>(new CWexaType(paramName, false, false, true, false, true));
    if (declared.isArray() && declared.isReference())
        return WXNSmrPtr<IWexaType>(new CWexaType(paramName, false, true, true, false, false));
    return WXNSmrPtr<IWexaType>(new CWexaType(declared));
}

WXNSmrPtr<IWexaValue> InvokeMethodOperation::getValueFromMethodParameter(const WXNSmrPtr<SOAPMessage>& message,
                                                                         const WXNString& nameSpace,
                                                                         const WXNSmrPtr<IWexaRepository>& repo,
                                                                         const WXNSmrPtr<SOAPElement>& element,
                                                                         const WXNString& paramName,
                                                                         const qumo::IMethodDef* methodDef,
                                                                         const SOAPElement* wrapper, std::size_t index)
{
    const IWexaType& declared = parameterDef(message, methodDef, paramName).getType();
    const bool objectPath = isReference(message, methodDef, paramName);
    // A NULL keeps its place in an array: xsi:nil, not an empty text.
    SOAPString nilRefused;
    WXNSmrPtr<IWexaValue> nil =
        WSManUtil::nilValue(*element, declared, isEmbeddedInstance(message, methodDef, paramName, declared),
                            "Parameter", paramName, nilRefused);
    if (!nilRefused.empty())
        sendException(message, nilRefused, WSMAN_FAULT_INVALID_PARAMETER, INVALID_VALUE, 3);
    if (!nil.IsNull())
        return nil;
    if (declared.isAtomic() && !objectPath) {
        // A value that does not convert is refused before the method runs.
        SOAPString refused;
        WXNSmrPtr<IWexaValue> value =
            WSManUtil::readAtomicElement(element, declared, "Parameter", paramName, refused, wrapper, index);
        if (value.IsNull())
            sendException(message, refused, WSMAN_FAULT_INVALID_PARAMETER, INVALID_VALUE, 3);
        return value;
    }
    if (isEmbeddedInstance(message, methodDef, paramName, declared)) {
        SOAPString refused;
        WXNSmrPtr<IWexaObject> object = WSManUtil::extractEmbeddedInstance(nameSpace, repo, element, &refused);
        if (!refused.empty())
            sendException(message, refused, WSMAN_FAULT_INVALID_PARAMETER, INVALID_VALUE, 3);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(object));
    }
    if (!objectPath && !declared.isReference())
        return WXNSmrPtr<IWexaValue>();

    // The reference wrapped in an EndpointReference, or given as the
    // parameter's own Address and ReferenceParameters.
    WXNSmrPtr<SOAPElement> eprElement = element->findChildByLocalName("EndpointReference");
    if (eprElement.IsNull() && !element->findChildByLocalName("ReferenceParameters").IsNull())
        eprElement = element;
    if (eprElement.IsNull())
        sendException(message, "Parameter " + toSoap(paramName) + " is a Reference type, but no EPR found",
                      WSMAN_FAULT_INVALID_PARAMETER, INVALID_NAME, 3);
    WXNSmrPtr<WSAddressingEPR> epr =
        WSAddressingFactory::newInstance(message, eprElement)->extractEPRFromElement(eprElement);
    WSManUtil::PropertyListPtr keys = WSManUtil::eprSelectoSetToPropertyList(epr, message);
    const WXNString className = WSManUtil::getEPRResourceURI(epr, message);
    if (objectPath) {
        WXNString path = WXNString("///") + nameSpace + ":" + className + ".";
        bool first = true;
        WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys);
        while (it()) {
            if (!first)
                path += ",";
            first = false;
            WXNSmrPtr<IWexaValue> value = it.key()->getValue();
            const WXNString text = value.IsNull() ? WXNString("") : value->getAsString();
            path += it.key()->getName() + "=\"" + quotedKeyValue(text) + "\"";
        }
        return WXNSmrPtr<IWexaValue>(new CWexaValue(path, CWexaType::string));
    }
    if (keys->isEmpty())
        sendException(message, "Empty SelectorSet on EPR", WSMAN_FAULT_INVALID_PARAMETER, INVALID_NAME, 3);
    WXNSmrPtr<IWexaNameSpacePath> nameSpacePath(
        new CWexaNameSpacePath(WXNString(""), WSManUtil::getEPRNameSpace(epr, message)));
    return WXNSmrPtr<IWexaValue>(
        new CWexaValue(WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(className, keys, nameSpacePath))));
}

bool InvokeMethodOperation::isDateTime(const WXNString& paramName, const qumo::IMethodDef* methodDef,
                                       const WXNSmrPtr<SOAPElement>& element)
{
    if (methodDef->findParameterDef(paramName) != nullptr || !WSManUtil::isDatetimeWrapper(*element))
        return false;
    const SOAPElement* parent = element->getParent();
    if (parent == nullptr || parent->getQname().IsNull() || parent->getQname()->getLocalName().IsNull())
        return false;
    const qumo::IParameterDef* owner =
        methodDef->findParameterDef(WSManUtil::soapStringPtrToWXNString(parent->getQname()->getLocalName()));
    return owner != nullptr && owner->getType().getName().equals("datetime");
}

bool InvokeMethodOperation::isReference(const WXNSmrPtr<SOAPMessage>& message, const qumo::IMethodDef* methodDef,
                                        const WXNString& paramName)
{
    return parameterDef(message, methodDef, paramName).findQualifier("VANTOR_ObjectRef", false) != nullptr;
}

bool InvokeMethodOperation::isArrayOfReferences(const WXNSmrPtr<SOAPMessage>& message,
                                                const qumo::IMethodDef* methodDef, const WXNString& paramName,
                                                const IWexaType& ptype)
{
    return isReference(message, methodDef, paramName) && ptype.isArray();
}

bool InvokeMethodOperation::isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message,
                                               const qumo::IMethodDef* methodDef, const WXNString& paramName,
                                               const IWexaType& ptype)
{
    const qumo::IParameterDef& def = parameterDef(message, methodDef, paramName);
    return ptype.isObject() && def.findQualifier("EmbeddedInstance", false) != nullptr;
}

bool InvokeMethodOperation::isArrayEmbeddedInstances(const WXNSmrPtr<SOAPMessage>& message,
                                                     const qumo::IMethodDef* methodDef, const WXNString& paramName,
                                                     const IWexaType& ptype)
{
    return isEmbeddedInstance(message, methodDef, paramName, ptype) && ptype.isArray();
}

bool InvokeMethodOperation::isValid() const
{
    return getErrorCode() == 0;
}

void InvokeMethodOperation::writeResponse(WXNGenericHTTPOStream& ostr)
{
    const int status = getErrorCode();
    // The fault that follows is logged where it is answered.
    if (status != 0)
        setErrorCode(1);
    try {
        mptr_responseSoapMessage = WSManUtil::makeResponseFromRequest(mptr_requestSoapMessage);
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        throw WSManUtil::createCodeException(mptr_requestSoapMessage, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             WSManUtil::describeCurrentException());
    }
    const WXNSmrPtr<SOAPMessage>& reply = mptr_responseSoapMessage;
    if (status != 0) {
        WXNSmrPtr<WexaBaseException> error = getErrorContext();
        WSManUtil::streamFault(reply, status, error, 3);
    }
    WXNSmrPtr<IWexaValue> returnValue = getReturn();
    if (returnValue.IsNull() || returnValue->getType().IsNull()) {
        AdapterUtils::log(WRITE_SOURCE, "The call of " + getMethodName() + " stored no return value",
                          WexaTraceLog::WEXA_ERROR);
        throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                             "The method " + toSoap(getMethodName()) + " returned no value");
    }
    try {
        WXNSmrPtr<WSManCimInfo> cim = WSManUtil::getMessageContext(mptr_requestSoapMessage)->getWSManCimInfo();
        WXNSmrPtr<SOAPQName> methodQName = cim->getMethodQName();
        SOAPStringPtr uri = methodQName->getUri();
        SOAPStringPtr prefix = methodQName->getPrefix();
        WXNSmrPtr<SOAPElement> output = WSManUtil::makeReturnMethodElement(*cim->getMethodName(), prefix, uri);
        WXNSmrPtr<SOAPElement> body = makeDynCast<SOAPElement>(reply->getEnvelope()->getBody());
        body->addChildElement(output);
        if (!prefix.IsNull() && !uri.IsNull())
            reply->getEnvelope()->addNamespaceDeclaration(*prefix, *uri);
        WXNSmrPtr<MessageContext> replyContext = getMsgContext(reply);
        std::ostringstream scratch;
        WXNSmrPtr<ParameterList> outputs = getOutputParameters();
        if (!outputs.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*outputs);
            while (it()) {
                WXNSmrPtr<IWexaActualParameter> parameter = it.key();
                // A null output has no value to write; it is left out.
                if (parameter.IsNull() || parameter->getValue().IsNull())
                    continue;
                const WXNString name = parameter->getName();
                if (mptr_methodDef == nullptr)
                    throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 4,
                                                         "No definition of method " + toSoap(getMethodName()));
                WXNSmrPtr<IWexaType> type = parameter->getValue()->getType();
                const bool unwrap = isArrayOfReferences(mptr_requestSoapMessage, mptr_methodDef, name, *type) ||
                                    type->isArray();
                // The parameter's own type decides: with the return value's,
                // the items of a plain array took the embedded-object prefix,
                // which nothing declares.
                WSManUtil::streamParameter(toSoap(name), replyContext, output, scratch, *parameter->getValue(), uri,
                                           prefix, true, type->isObject(), unwrap);
            }
        }
        WSManUtil::streamReturnValue(replyContext, output, scratch, *returnValue, toSoap(getMethodName()),
                                     toSoap(getTargetClass(mptr_requestSoapMessage)), uri, prefix, true,
                                     returnValue->getType()->isObject());
    } catch (const SOAPException&) {
        throw;
    } catch (...) {
        // The status is 0 here: the writer's own failure, with its text.
        throw WSManUtil::createCodeException(reply, WSMAN_FAULT_INTERNAL_ERROR, 3,
                                             WSManUtil::describeCurrentException());
    }
    WSManUtil::streamXml(reply, ostr);
}
