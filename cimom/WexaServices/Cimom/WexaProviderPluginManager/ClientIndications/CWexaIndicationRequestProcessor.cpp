#include "CWexaIndicationRequestProcessor.h"

#include <openssl/crypto.h>

#include <cstring>
#include <sstream>

#include "CClientIndicationManager.h"
#include "CWexaBaseObject.h"
#include "CWexaClientObject.h"
#include "CWexaIndication.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "ClientIndicationDebugCopy.h"
#include "IWexaClientIndicationManager.h"
#include "IWexaType.h"
#include "WXNCIMInstance.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleExpRq.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"
#include "WXNSocket.h"

namespace {

const char* const PROCESS = "CWexaIndicationRequestProcessor::process";
const char* const HANDLE = "CWexaIndicationRequestProcessor::_handleRequest";

void logLine(const char* source, const WXNString& message, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, message, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void logError(const WXNString& message)
{
    logLine(HANDLE, message, WexaTraceLog::WEXA_ERROR);
}

typedef WXNValSlist<WXNString> NameList;

// The value of the property, or null when it is absent or has none.
WXNSmrPtr<IWexaValue> valueOf(const WXNSmrPtr<IWexaObject>& instance, const char* name)
{
    WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(name);
    if (property.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return property->getValue();
}

WXNSmrPtr<IWexaObject> embeddedObject(const WXNSmrPtr<IWexaObject>& instance, const char* name)
{
    WXNSmrPtr<IWexaValue> value = valueOf(instance, name);
    return value.IsNull() ? WXNSmrPtr<IWexaObject>() : value->getObject();
}

// The indicated object of the property: an embedded instance read from a
// document carries no keys, so when the sender also gives the object's
// path (the property of that name), the object takes that path, by which
// subscriptions are looked up.
WXNSmrPtr<IWexaObject> indicatedObject(const WXNSmrPtr<IWexaObject>& instance, const char* name,
                                       const char* pathName)
{
    WXNSmrPtr<IWexaObject> object = embeddedObject(instance, name);
    WXNSmrPtr<IWexaValue> pathValue = valueOf(instance, pathName);
    WXNSmrPtr<IWexaInstanceName> path = pathValue.IsNull() ? WXNSmrPtr<IWexaInstanceName>()
                                                           : pathValue->getReference();
    if (object.IsNull() || path.IsNull())
        return object;
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    const size_t count = object->getNumberOfProperties();
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i);
        if (!property.IsNull())
            properties->append(property);
    }
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(*path, properties));
}

// The text of each non-null element; null when there is none.
WXNSmrPtr<NameList> namesOf(const WXNSmrPtr<IWexaObject>& instance, const char* name)
{
    WXNSmrPtr<NameList> names;
    WXNSmrPtr<IWexaValue> value = valueOf(instance, name);
    if (value.IsNull())
        return names;
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value->getArray();
    if (elements.IsNull())
        return names;
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
    while (it()) {
        if (it.key().IsNull())
            continue;
        if (names.IsNull())
            names = new NameList();
        names->append(it.key()->getAsString());
    }
    return names;
}

WXNSmrPtr<IWexaObject> associationObject(const WXNSmrPtr<IWexaObject>& left,
                                         const WXNSmrPtr<IWexaObject>& right)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("left", WXNSmrPtr<IWexaValue>(new CWexaValue(left)), false)));
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("right", WXNSmrPtr<IWexaValue>(new CWexaValue(right)), false)));
    return WXNSmrPtr<IWexaObject>(
        new CWexaClientObject("root/vantor/wexaline", "WexaAssociationObject", "", properties));
}

bool hasType(const WXNSmrPtr<IWexaValue>& value)
{
    return !value.IsNull() && !value->getType().IsNull();
}

// The value of the parameter of that name, else of the context instance's
// property; present tells whether either exists.
WXNSmrPtr<IWexaValue> contextValue(const WXNSmrPtr<WXNCIMMethodCall>& call,
                                   const WXNSmrPtr<IWexaObject>& context, const char* name,
                                   bool& present)
{
    WXNSmrPtr<WXNCIMParamValue> parameter = call->getParameterByName(name);
    present = !parameter.IsNull();
    if (present)
        return parameter->getValue();
    if (context.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaProperty> property = context->getPropertyByName(name);
    present = !property.IsNull();
    return present ? property->getValue() : WXNSmrPtr<IWexaValue>();
}

// VALUE carries no TYPE: DSP0203 declares no attribute on it.
std::string responseBody(int returnValue)
{
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n") +
           "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"" + "1" +
           "\" PROTOCOLVERSION=\"1.0\">" + "<SIMPLEEXPRSP><EXPMETHODRESPONSE NAME=\"" +
           "ExportIndication" + "\">" + "<IRETURNVALUE><VALUE>" +
           std::to_string(returnValue) + "</VALUE></IRETURNVALUE>" +
           "</EXPMETHODRESPONSE></SIMPLEEXPRSP>" + "</MESSAGE></CIM>\n";
}

void writeAnswer(WXNGenericHTTPOStream& ostr, const WXNHTTPRequest& request, const char* status,
                 bool close, const std::string& body, bool isCim)
{
    const bool http11 = request.getProtocol().equalsIgnoreCase("HTTP/1.1");
    std::string head = std::string(http11 ? "HTTP/1.1 " : "HTTP/1.0 ") + status + "\r\n";
    if (isCim) {
        head += "CIMOperation: MethodResponse\r\n";
        head += "Content-Type: application/xml; charset=\"utf-8\"\r\n";
    }
    if (close)
        head += "Connection: close\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    ostr.write(head.data(), static_cast<std::streamsize>(head.size()));
    ostr.markStartOfContent();
    ostr.write(body.data(), static_cast<std::streamsize>(body.size()));
    ostr.flush();
}

}  // namespace

const char* const CWexaIndicationRequestProcessor::SECRET_HEADER = "CIMExportSessionSecret";

CWexaIndicationRequestProcessor::~CWexaIndicationRequestProcessor() {}

bool CWexaIndicationRequestProcessor::_hasSecret(const WXNHTTPRequest& request)
{
    const WXNString* offered = request.getHeaderField(SECRET_HEADER);
    const WXNString expected = getClientIndicationManager()->getSessionSecret();
    if (offered == nullptr || offered->isNull() || expected.isNull())
        return false;
    if (offered->length() != expected.length())
        return false;
    return CRYPTO_memcmp(offered->data(), expected.data(), expected.length()) == 0;
}

void CWexaIndicationRequestProcessor::process(WXNSocket* socket, WXNGenericHTTPIStream& istr,
                                              WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                              bool& persistConnection, bool&,
                                              const qumo::PortData&,
                                              const std::vector<qumo::PortData>&)
{
    try {
        if (socket != nullptr && socket->isLoopback())
            socket->setCloseSocketOption(30);
    } catch (...) {
    }
    try {
        // Anybody on the machine can reach the port; only the server that
        // this process registered with knows the secret.
        if (!_hasSecret(request)) {
            logLine(PROCESS, "Refused an indication request without the session secret.",
                    WexaTraceLog::WEXA_WARNING);
            persistConnection = false;
            writeAnswer(ostr, request, "403 Forbidden", true, std::string(), false);
            return;
        }
        int returnValue = 1;
        bool tooLarge = request.getContentLength() > static_cast<int64_t>(MAX_BODY_SIZE);
        WXNSmrPtr<IWexaIndication> indication;
        if (!tooLarge) {
            try {
                _handleRequest(istr, request, indication, tooLarge);
                if (indication.IsNull()) {
                    if (!tooLarge)
                        logLine(PROCESS, "Indication returned from _handleRequest() is null",
                                WexaTraceLog::WEXA_WARNING);
                } else {
                    IWexaClientIndicationManager* manager = getClientIndicationManager();
                    CClientIndicationManager* own = dynamic_cast<CClientIndicationManager*>(manager);
                    bool posted = true;
                    if (own != nullptr)
                        posted = own->queueIndication(indication);
                    else
                        manager->postIndication(indication);
                    returnValue = posted ? 0 : 1;
                }
            } catch (...) {
                logLine(PROCESS, "exception occurred while processing an indication request.",
                        WexaTraceLog::WEXA_ERROR);
            }
        }
        if (tooLarge) {
            logLine(PROCESS, "Refused an indication request whose body is too large.",
                    WexaTraceLog::WEXA_WARNING);
            persistConnection = false;
            writeAnswer(ostr, request, "413 Request Entity Too Large", true, std::string(), false);
            return;
        }
        writeAnswer(ostr, request, "200 OK", !persistConnection, responseBody(returnValue), true);
    } catch (...) {
        logLine(PROCESS, "exception occurred streaming indication response.",
                WexaTraceLog::WEXA_ERROR);
    }
}

bool CWexaIndicationRequestProcessor::_handleRequest(WXNGenericHTTPIStream& istr,
                                                     WXNHTTPRequest& request,
                                                     WXNSmrPtr<IWexaIndication>& out,
                                                     bool& tooLarge)
{
    const int64_t length = request.getContentLength();
    std::string body;
    body.reserve(32768);
    char block[32768];
    bool ended = false;
    while (!ended) {
        size_t want = sizeof(block);
        if (length >= 0) {
            const uint64_t left = static_cast<uint64_t>(length) - body.size();
            if (left == 0)
                break;
            if (left < want)
                want = static_cast<size_t>(left);
        }
        istr.read(block, static_cast<std::streamsize>(want));
        const std::streamsize got = istr.gcount();
        if (got <= 0)
            break;
        const void* nul = std::memchr(block, '\0', static_cast<size_t>(got));
        size_t keep = static_cast<size_t>(got);
        if (nul != nullptr) {
            keep = static_cast<size_t>(static_cast<const char*>(nul) - block);
            ended = true;
        }
        if (body.size() + keep > MAX_BODY_SIZE) {
            tooLarge = true;
            return false;
        }
        body.append(block, keep);
    }
    ClientIndicationDebugCopy::write(body);
    return parseIndication(body, out);
}

bool CWexaIndicationRequestProcessor::parseIndication(const std::string& document,
                                                      WXNSmrPtr<IWexaIndication>& out)
{
    WXNSmrPtr<IWexaObject> object;
    IWexaIndication::IndicationType type = IWexaIndication::IndicationInvalid;
    IWexaIndication::IndicationIntent intent = IWexaIndication::IndicationInstance;
    bool bellwether = false;
    WXNSmrPtr<NameList> changed;
    WXNSmrPtr<NameList> classes;
    void* data = nullptr;
    try {
        std::istringstream in(document);
        WXNCIMMessage message(in, false, true);
        WXNSmrPtr<WXNCIMSimpleExpRq> request = message.getSimpleExpRq();
        WXNSmrPtr<WXNCIMMethodCall> call = request.IsNull() ? WXNSmrPtr<WXNCIMMethodCall>()
                                                            : request->getMethodCall();
        WXNSmrPtr<WXNCIMParamValue> parameter;
        WXNSmrPtr<IWexaValue> value;
        if (request.IsNull()) {
            logError("No request data found.");
        } else if (call.IsNull()) {
            logError("No Method call found in the request.");
        } else if (!call->getMethodName().equalsIgnoreCase("ExportIndication")) {
            logError("Method name not valid. Expected name: 'ExportIndication' - name got: " +
                     WXNHTTPUtil::forLog(call->getMethodName()));
        } else {
            parameter = call->getParameterByName("IndicationInstance");
            // DSP0200 names the parameter NewIndication.
            if (parameter.IsNull())
                parameter = call->getParameterByName("NewIndication");
            if (parameter.IsNull())
                logError("IndicationInstance parameter not found in the ExportIndication request.");
            else
                value = parameter->getValue();
        }
        WXNSmrPtr<IWexaObject> instance;
        if (!parameter.IsNull()) {
            if (!hasType(value)) {
                logError("IndicationInstance parameter value is NULL.");
            } else if (value->getType()->isAtomic()) {
                logError("IndicationInstance parameter type is atomic - object expected.");
            } else {
                instance = value->getObject();
                if (instance.IsNull() || dynamic_cast<WXNCIMInstance*>(instance.Get()) == nullptr) {
                    instance = WXNSmrPtr<IWexaObject>();
                    logError("IndicationInstance object is NULL.");
                }
            }
        }
        if (!instance.IsNull()) {
            // The intent and the bellwether flag come as parameters of
            // their own, or (the DTD-valid form the CIM-XML writer sends)
            // as properties of the "IndicationContext" instance.
            WXNSmrPtr<IWexaObject> context;
            WXNSmrPtr<WXNCIMParamValue> contextParameter = call->getParameterByName("IndicationContext");
            if (!contextParameter.IsNull() && hasType(contextParameter->getValue()) &&
                !contextParameter->getValue()->getType()->isAtomic())
                context = contextParameter->getValue()->getObject();
            bool present = false;
            WXNSmrPtr<IWexaValue> v = contextValue(call, context, "IndicationIntent", present);
            if (present) {
                if (hasType(v)) {
                    const WXNString textValue = v->getAsString();
                    if (textValue.equalsIgnoreCase("Class"))
                        intent = IWexaIndication::IndicationClass;
                    else if (textValue.equalsIgnoreCase("Both"))
                        intent = IWexaIndication::IndicationBoth;
                } else {
                    logError("IndicationIntent param found but instanceValue is invalid.");
                }
            }
            v = contextValue(call, context, "IsBellwether", present);
            if (present) {
                if (hasType(v))
                    bellwether = v->getAsString().equalsIgnoreCase("TRUE");
                else
                    logError("isBellwether param found but instanceValue is invalid.");
            }

            const WXNString className = instance->getClassName();
            if (className.equalsIgnoreCase("Wexa_ChangeIndication")) {
                type = IWexaIndication::IndicationChange;
                object = indicatedObject(instance, "Instance", "InstancePath");
                if (object.IsNull())
                    logError("ChangedInstance property not found in Wexa_ChangeIndication");
                changed = namesOf(instance, "ChangedItems");
                if (intent != IWexaIndication::IndicationInstance)
                    classes = namesOf(instance, "ClassList");
            } else {
                const char* spelled = nullptr;
                if (className.equalsIgnoreCase("Wexa_AdditionIndication")) {
                    type = IWexaIndication::IndicationAddition;
                    spelled = "Wexa_AdditionIndication";
                } else if (className.equalsIgnoreCase("Wexa_RemovalIndication")) {
                    type = IWexaIndication::IndicationRemoval;
                    spelled = "Wexa_RemovalIndication";
                } else if (className.equalsIgnoreCase("Wexa_EnterRelationshipIndication")) {
                    type = IWexaIndication::IndicationEnterRelationship;
                    spelled = "Wexa_EnterRelationshipIndication";
                } else if (className.equalsIgnoreCase("Wexa_LeaveRelationshipIndication")) {
                    type = IWexaIndication::IndicationLeaveRelationship;
                    spelled = "Wexa_LeaveRelationshipIndication";
                }
                if (spelled == nullptr) {
                    logError("Invalid indication className - " + WXNHTTPUtil::forLog(className));
                } else {
                    WXNSmrPtr<IWexaObject> left = indicatedObject(instance, "Instance", "InstancePath");
                    WXNSmrPtr<IWexaObject> right =
                        indicatedObject(instance, "AssociatedInstance", "AssociatedInstancePath");
                    object = associationObject(left, right);
                    if (left.IsNull())
                        logError(WXNString("Instance property not found in ") + spelled);
                    if (right.IsNull())
                        logError(WXNString("AssociatedInstance property not found in ") + spelled);
                    const char* flag = type == IWexaIndication::IndicationAddition  ? "ObjectCreated"
                                       : type == IWexaIndication::IndicationRemoval ? "ObjectDestroyed"
                                                                                    : nullptr;
                    if (flag != nullptr) {
                        WXNSmrPtr<IWexaValue> v = valueOf(instance, flag);
                        if (!v.IsNull() && v->getAsBool())
                            data = reinterpret_cast<void*>(1);
                        if (v.IsNull() && type == IWexaIndication::IndicationRemoval)
                            logError("ObjectDestroyed property not found in Wexa_RemovalIndication");
                    }
                }
            }
        }
    } catch (...) {
        logError("exception during handling an indication request.");
    }
    if (object.IsNull())
        return false;
    out = WXNSmrPtr<IWexaIndication>(
        new CWexaIndication(object, type, changed, data, intent, classes, bellwether));
    return true;
}
