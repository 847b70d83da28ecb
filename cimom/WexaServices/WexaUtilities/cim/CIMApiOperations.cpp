// CIMApi's intrinsic operations and extrinsic method call: each resolves
// its target, then calls ProviderRequest in process or writes a CIM-XML
// request for the exchange.
#include <memory>

#include "CIMApi.h"
#include "CIMApiRoad.h"
#include "CIMUtil.h"
#include "CWXNCIMException.h"
#include "CWXNCIMFailoverException.h"
#include "CWexaProviderFailOverException.h"
#include "IQumoContextUtilities.h"
#include "IWexaActualParameter.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaTransaction.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "ProviderRequest.h"
#include "QumoPluginLoader.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNTokenizer.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

using cimapi::cText;
using cimapi::pick;
using cimapi::Road;

namespace {

// Writing operations are served in process only; saying so beats letting a
// caller believe a remote change was made.
[[noreturn]] void refuseRemote(const char* operation, const Road& road)
{
    throw CWXNCIMException(WXNString(operation) +
                               " runs only on the providers of this process; it cannot reach " +
                               road.address,
                           CIM_ERR_NOT_SUPPORTED);
}

// The digest joins the URL when there is one.
WXNString descriptor(const Road& road)
{
    WXNString serverName = cimapi::serverUrl(road.address, road.port);
    if (!road.digest.isNull()) {
        serverName += " ";
        serverName += road.digest;
    }
    return serverName;
}

// The target instance of references and associators.
void writeObjectName(std::ostream& ostr, IWexaInstanceName& instanceName, const Road& road)
{
    ostr << "<IPARAMVALUE NAME=\"ObjectName\" >";
    CIMUtil::StreamInstanceName(ostr, instanceName, road.address, road.port, false, false);
    ostr << "</IPARAMVALUE>";
}

void writeStringParameter(std::ostream& ostr, const char* name, const WXNString& value)
{
    ostr << "<IPARAMVALUE NAME=\"" << name << "\" ><VALUE>";
    cimapi::writeEscapedText(ostr, value);
    ostr << "</VALUE></IPARAMVALUE>";
}

// DSP0201's extrinsic call: the target as LOCALINSTANCEPATH, the frame's
// FAILOVERTOPEER marker before it.
void writeMethodCallHeader(std::ostream& ostr, const WXNString& method, const WXNString& nameSpace,
                           bool isFailOverToPeer, IWexaInstanceName& instanceName, const Road& road)
{
    CIMUtil::StreamMessageHeader(ostr, 877);
    ostr << "<SIMPLEREQ>\n<METHODCALL NAME=\"";
    cimapi::writeEscapedText(ostr, method);
    ostr << "\" >\n";
    if (!isFailOverToPeer)
        ostr << "<FAILOVERTOPEER FORWARD=\"false\"/>\n";
    ostr << "<LOCALINSTANCEPATH>\n<LOCALNAMESPACEPATH>\n";
    WXNTokenizer next(nameSpace.isNull() ? DEFAULT_NAMESPACE : nameSpace);
    for (WXNString component = next("/"); !component.isNull(); component = next("/")) {
        ostr << "<NAMESPACE NAME=\"";
        cimapi::writeEscapedText(ostr, component);
        ostr << "\" />\n";
    }
    ostr << "</LOCALNAMESPACEPATH>\n";
    CIMUtil::StreamInstanceName(ostr, instanceName, road.address, road.port, false, false);
    ostr << "</LOCALINSTANCEPATH>\n";
}

// In-parameters with a value and a type. The target travels in the
// LOCALINSTANCEPATH only, so a parameter named InstanceName is the caller's
// own and goes like any other.
void writeInParameters(std::ostream& ostr, const CIMApi::ParameterList& parameters)
{
    if (parameters.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaActualParameter> > it(*parameters);
    while (it()) {
        IWexaActualParameter& parameter = *it.key();
        // The type of a parameter without value may not be asked for.
        WXNSmrPtr<IWexaValue> value = parameter.getValue();
        if (value.IsNull())
            continue;
        WXNSmrPtr<IWexaType> type = parameter.getType();
        if (type.IsNull())
            continue;
        ostr << "<PARAMVALUE NAME=\"";
        cimapi::writeEscapedText(ostr, parameter.getName());
        if (type->isObject()) {
            // An embedded instance travels as string text (DSP0201).
            ostr << "\" PARAMTYPE=\"string\" EmbeddedObject=\"instance\">";
        } else if (type->isReference()) {
            // A reference type is named after its class; the wire knows only
            // "reference" (DSP0201).
            ostr << "\" PARAMTYPE=\"reference\">";
        } else {
            ostr << "\" PARAMTYPE=\"";
            cimapi::writeEscapedText(ostr, type->getName());
            ostr << "\">";
        }
        CIMUtil::StreamValue(ostr, *value, false, false);
        ostr << "</PARAMVALUE>\n";
    }
}

WXNString transactionDigest(const WXNSmrPtr<IWexaTransaction>& transaction)
{
    if (transaction.IsNull())
        return WXNString();
    WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
    if (info.IsNull())
        return WXNString();
    WXNSmrPtr<WexaProviderAuthorization> authorization = info->getProviderAuthorization();
    if (authorization.IsNull())
        return WXNString();
    return authorization->getDigest();
}

[[noreturn]] void throwFailover(const CWexaProviderFailOverException& e)
{
    throw CWXNCIMFailoverException(e.getMessage(), e.getCode());
}

}  // namespace

// ---- intrinsic operations ------------------------------------------------

CIMApi::InstanceNameList CIMApi::enumerateInstanceNames(const WXNString&, WXNString, int,
                                                        const char*, const char*, const char*)
{
    return InstanceNameList();
}

CIMApi::ObjectList CIMApi::enumerateInstances(const WXNString& nameSpace,
                                              const WXNString& className, StringList propertyFilter,
                                              int timeout, const char* ipAddress,
                                              const char* portNumber, const char* digest,
                                              const WXNSmrPtr<WexaTransactionInfo>& transInfo)
{
    return enumerateInstances(nameSpace, className, _isSecure, propertyFilter, timeout, ipAddress,
                              portNumber, digest, transInfo);
}

CIMApi::ObjectList CIMApi::enumerateInstances(const WXNString& nameSpace,
                                              const WXNString& className, bool isSecure,
                                              StringList propertyFilter, int timeout,
                                              const char* ipAddress, const char* portNumber,
                                              const char* digest,
                                              const WXNSmrPtr<WexaTransactionInfo>& transInfo)
{
    const Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber),
                    pick(digest, _digest));
    if (road.inProcess)
        return ProviderRequest::enumerateInstances(nameSpace, className, propertyFilter,
                                                   cText(road.digest), true, transInfo);
    std::ostringstream ostr;
    const WXNString method("enumerateInstances");
    CIMUtil::streamSimpleRequestHeader(ostr, method, true, nameSpace, true, true);
    cimapi::writeClassNameParameter(ostr, "CLASSNAME", className);
    ostr << '\n';
    if (!propertyFilter.IsNull())
        cimapi::writePropertyList(ostr, *propertyFilter);
    CIMUtil::streamSimpleRequestTrailer(ostr, true, true);
    return _contactServerForIntrinsicRequest(descriptor(road), method, ostr, timeout, road.address,
                                             nameSpace, isSecure);
}

WXNSmrPtr<IWexaObject> CIMApi::getInstance(const WXNString& nameSpace,
                                           WXNSmrPtr<IWexaInstanceName> instanceName,
                                           StringList propertyFilter, int timeout,
                                           const char* ipAddress, const char* portNumber,
                                           const char* digest)
{
    return getInstance(nameSpace, instanceName, _isSecure, propertyFilter, timeout, ipAddress,
                       portNumber, digest);
}

WXNSmrPtr<IWexaObject> CIMApi::getInstance(const WXNString& nameSpace,
                                           WXNSmrPtr<IWexaInstanceName> instanceName, bool isSecure,
                                           StringList propertyFilter, int timeout,
                                           const char* ipAddress, const char* portNumber,
                                           const char* digest)
{
    const Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber),
                    pick(digest, _digest));
    if (road.inProcess)
        return ProviderRequest::getInstance(nameSpace, instanceName, propertyFilter,
                                            cText(road.digest), true);
    std::ostringstream ostr;
    const WXNString method("getInstance");
    CIMUtil::streamSimpleRequestHeader(ostr, method, true, nameSpace, true, true);
    ostr << "<IPARAMVALUE NAME=\"INSTANCENAME\">";
    CIMUtil::StreamInstanceName(ostr, *instanceName, road.address, road.port, false, false);
    ostr << "</IPARAMVALUE>\n";
    // Both roads answer the same properties.
    if (!propertyFilter.IsNull())
        cimapi::writePropertyList(ostr, *propertyFilter);
    CIMUtil::streamSimpleRequestTrailer(ostr, true, true);
    ObjectList list = _contactServerForIntrinsicRequest(descriptor(road), method, ostr, timeout,
                                                        road.address, nameSpace, isSecure);
    if (list.IsNull())
        return WXNSmrPtr<IWexaObject>();
    return list->at(0);
}

WXNSmrPtr<IWexaInstanceName> CIMApi::createInstance(const WXNString& nameSpace,
                                                    WXNSmrPtr<IWexaObject> instance,
                                                    const char* ipAddress, const char* portNumber,
                                                    const char* digest)
{
    const Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber),
                    pick(digest, _digest));
    if (!road.inProcess)
        refuseRemote("createInstance", road);
    return ProviderRequest::createInstance(nameSpace, instance, cText(road.digest));
}

void CIMApi::modifyInstance(WXNString nameSpace, const WXNSmrPtr<IWexaObject>& object,
                            const StringList& propertyList, int, const char* ipAddress, const char*,
                            const char* digest)
{
    const Road road(pick(ipAddress, _ipAddress), _portNumber, pick(digest, _digest));
    if (!road.inProcess)
        refuseRemote("modifyInstance", road);
    ProviderRequest::modifyInstance(nameSpace, object, propertyList, cText(road.digest),
                                    WXNSmrPtr<IWexaTransaction>());
}

void CIMApi::deleteInstance(WXNString nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName, int,
                            const char* ipAddress, const char*, const char* digest)
{
    const Road road(pick(ipAddress, _ipAddress), _portNumber, pick(digest, _digest));
    if (!road.inProcess)
        refuseRemote("deleteInstance", road);
    ProviderRequest::deleteInstance(nameSpace, instanceName, cText(road.digest),
                                    WXNSmrPtr<IWexaTransaction>());
}

CIMApi::ObjectList CIMApi::references(const WXNString& nameSpace,
                                      WXNSmrPtr<IWexaInstanceName> instanceName,
                                      WXNString resultClass, int timeout, const char* ipAddress,
                                      const char* portNumber, const char* digest)
{
    return references(nameSpace, instanceName, resultClass, _isSecure, timeout, ipAddress,
                      portNumber, digest);
}

CIMApi::ObjectList CIMApi::references(const WXNString& nameSpace,
                                      WXNSmrPtr<IWexaInstanceName> instanceName,
                                      WXNString resultClass, bool isSecure, int timeout,
                                      const char* ipAddress, const char* portNumber,
                                      const char* digest)
{
    const Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber),
                    pick(digest, _digest));
    if (road.inProcess)
        return ProviderRequest::references(nameSpace, instanceName, resultClass,
                                           cText(road.digest));
    std::ostringstream ostr;
    const WXNString method("references");
    CIMUtil::streamSimpleRequestHeader(ostr, method, true, nameSpace, true, true);
    writeObjectName(ostr, *instanceName, road);
    if (!resultClass.isNull())
        cimapi::writeClassNameParameter(ostr, "ResultClass", resultClass);
    CIMUtil::streamSimpleRequestTrailer(ostr, true, true);
    return _contactServerForIntrinsicRequest(descriptor(road), method, ostr, timeout, road.address,
                                             nameSpace, isSecure);
}

CIMApi::ObjectList CIMApi::associators(const WXNString& nameSpace,
                                       WXNSmrPtr<IWexaInstanceName> instanceName,
                                       WXNString associationName, WXNString resultClass,
                                       StringList propertyFilter, int timeout,
                                       const WXNString& ipAddress, const WXNString& portNumber,
                                       const WXNString& digest)
{
    return associators(nameSpace, instanceName, associationName, resultClass, WXNString(),
                       WXNString(), _isSecure, propertyFilter, timeout, ipAddress, portNumber,
                       digest);
}

CIMApi::ObjectList CIMApi::associators(const WXNString& nameSpace,
                                       WXNSmrPtr<IWexaInstanceName> instanceName,
                                       WXNString associationName, WXNString resultClass,
                                       bool isSecure, StringList propertyFilter, int timeout,
                                       const WXNString& ipAddress, const WXNString& portNumber,
                                       const WXNString& digest)
{
    return associators(nameSpace, instanceName, associationName, resultClass, WXNString(),
                       WXNString(), isSecure, propertyFilter, timeout, ipAddress, portNumber,
                       digest);
}

CIMApi::ObjectList CIMApi::associators(const WXNString& nameSpace,
                                       WXNSmrPtr<IWexaInstanceName> instanceName,
                                       WXNString associationName, WXNString resultClass,
                                       WXNString role, WXNString resultRole, bool isSecure,
                                       StringList propertyFilter, int timeout,
                                       const WXNString& ipAddress, const WXNString& portNumber,
                                       const WXNString& digest)
{
    const Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber),
                    pick(digest, _digest));
    if (road.inProcess)
        return ProviderRequest::associators(nameSpace, instanceName, associationName, resultClass,
                                            role, resultRole, propertyFilter, cText(road.digest));
    std::ostringstream ostr;
    const WXNString method("associators");
    CIMUtil::streamSimpleRequestHeader(ostr, method, true, nameSpace, true, true);
    writeObjectName(ostr, *instanceName, road);
    if (!associationName.isNull())
        cimapi::writeClassNameParameter(ostr, "AssocClass", associationName);
    if (!resultClass.isNull())
        cimapi::writeClassNameParameter(ostr, "ResultClass", resultClass);
    // Sent so that both roads filter alike.
    if (!role.isNull())
        writeStringParameter(ostr, "Role", role);
    if (!resultRole.isNull())
        writeStringParameter(ostr, "ResultRole", resultRole);
    if (!propertyFilter.IsNull())
        cimapi::writePropertyList(ostr, *propertyFilter);
    CIMUtil::streamSimpleRequestTrailer(ostr, true, true);
    return _contactServerForIntrinsicRequest(descriptor(road), method, ostr, timeout, road.address,
                                             nameSpace, isSecure);
}

// ---- extrinsic method call -------------------------------------------------

WXNSmrPtr<IWexaValue> CIMApi::executeMethod(
    const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName, WXNString method,
    ParameterList inParameterList, ParameterList& outParameterList, bool isSecure, int,
    const char* ipAddress, const char* portNumber, const char* digest, bool isFailOverToPeer,
    WXNSmrPtr<IWexaTransaction> transaction, bool outputXMLRawData, bool compatibilitymode,
    bool propagateTrans, bool isStdOutput)
{
    WXNString clientAddress(ipAddress);
    WXNString userName(" ");
    if (!transaction.IsNull()) {
        WXNSmrPtr<WexaTransactionInfo> info = transaction->getTransactionInfo();
        if (!info.IsNull()) {
            clientAddress = info->getIPAddress();
            userName = info->getProviderAuthorization()->getUsername();
        }
    }
    Road road(pick(ipAddress, _ipAddress), pick(portNumber, _portNumber), pick(digest, _digest));
    // Set when this call is the one attempt at the peer.
    std::unique_ptr<CWexaProviderFailOverException> providerFailure;
    if (road.inProcess) {
        try {
            return ProviderRequest::executeMethod(nameSpace, instanceName, method, inParameterList,
                                                  outParameterList, cText(road.digest),
                                                  clientAddress, transaction, propagateTrans);
        } catch (const CWexaProviderFailOverException& e) {
            WXNLog::log("QUMO", method + "Caught Failover exception", WexaTraceLog::WEXA_TRACE,
                        WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
            if (!isFailOverToPeer)
                throwFailover(e);
            // A configured handler that cannot be loaded ends the process
            // in the loader; without one there is no peer to ask.
            qumo::IQumoContextUtilities* utilities =
                qumo::QumoPluginLoader::configuredContextUtilities();
            WXNString peerPort;
            if (utilities == nullptr ||
                !utilities->getPeerIPInformation(road.address, peerPort, isSecure))
                throwFailover(e);
            providerFailure.reset(new CWexaProviderFailOverException(e));
            // The peer must not pass the call on again.
            isFailOverToPeer = false;
            if ((portNumber == nullptr || *portNumber == '\0') && !peerPort.isNull())
                road.port = peerPort;
        }
    }

    WXNString serverName = descriptor(road);
    if (!userName.isNull()) {
        serverName += " ";
        serverName += userName;
    }
    std::ostringstream ostr;
    writeMethodCallHeader(ostr, method, nameSpace, isFailOverToPeer, *instanceName, road);
    writeInParameters(ostr, inParameterList);
    CIMUtil::streamSimpleRequestTrailer(ostr, false, true);
    try {
        // Method calls may run long on the peer: four default time-outs.
        return _contactServerForExtrinsicRequest(
            serverName, method, outParameterList, ostr, 4 * getDefaultTimeout(), road.address,
            nameSpace, isSecure, outputXMLRawData, compatibilitymode, isStdOutput);
    } catch (const WXNNetException& e) {
        if (!providerFailure)
            throw;
        throw CWXNCIMFailoverException(providerFailure->getMessage(), providerFailure->getCode(),
                                       e.GetMessageText(), e.GetErrorCode());
    } catch (const CWXNCIMException& e) {
        if (!providerFailure)
            throw;
        throw CWXNCIMFailoverException(providerFailure->getMessage(), providerFailure->getCode(),
                                       e.getMessage(), e.getCode());
    } catch (...) {
        if (!providerFailure)
            throw;
        throw CWXNCIMFailoverException(providerFailure->getMessage(), providerFailure->getCode(),
                                       "An unknown exception occurred contacting the peer.", -1);
    }
}

WXNSmrPtr<IWexaValue> CIMApi::executeMethod(
    const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName, WXNString method,
    ParameterList inParameterList, ParameterList& outParameterList, int timeout,
    const char* ipAddress, const char* portNumber, const char* digest, bool isFailOverToPeer,
    WXNSmrPtr<IWexaTransaction> transaction, bool outputXMLRawData, bool compatibilitymode,
    bool propagateTrans, bool isStdOutput)
{
    return executeMethod(nameSpace, instanceName, method, inParameterList, outParameterList,
                         _isSecure, timeout, ipAddress, portNumber, digest, isFailOverToPeer,
                         transaction, outputXMLRawData, compatibilitymode, propagateTrans,
                         isStdOutput);
}

WXNSmrPtr<IWexaValue> CIMApi::executeMethod(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString method, ParameterList inParameterList,
    ParameterList& outParameterList, int timeout, const char* ipAddress, const char* portNumber,
    const char* digest, bool isFailOverToPeer, WXNSmrPtr<IWexaTransaction> transaction,
    bool outputXMLRawData, bool compatibilitymode, bool propagateTrans, bool isStdOutput)
{
    return executeMethod(TargetNameSpace, instanceName, method, inParameterList, outParameterList,
                         _isSecure, timeout, ipAddress, portNumber, digest, isFailOverToPeer,
                         transaction, outputXMLRawData, compatibilitymode, propagateTrans,
                         isStdOutput);
}

WXNSmrPtr<IWexaValue> CIMApi::executeMethod(const WXNString& nameSpace,
                                            WXNSmrPtr<IWexaInstanceName> instanceName,
                                            const WXNString& method, ParameterList inParameterList,
                                            ParameterList& outParameterList,
                                            WXNSmrPtr<IWexaTransaction> transaction, int timeout,
                                            const WXNString& ipAddress, const WXNString& portNumber,
                                            bool isFailOverToPeer, bool outputXMLRawData,
                                            bool compatibilitymode, bool isStdOutput)
{
    const WXNString digest = transactionDigest(transaction);
    return executeMethod(nameSpace, instanceName, method, inParameterList, outParameterList,
                         _isSecure, timeout, cText(ipAddress), cText(portNumber), cText(digest),
                         isFailOverToPeer, transaction, outputXMLRawData, compatibilitymode, true,
                         isStdOutput);
}

WXNSmrPtr<IWexaValue> CIMApi::executeMethod(WXNSmrPtr<IWexaInstanceName> instanceName,
                                            const WXNString& method, ParameterList inParameterList,
                                            ParameterList& outParameterList,
                                            WXNSmrPtr<IWexaTransaction> transaction, int timeout,
                                            const WXNString& ipAddress, const WXNString& portNumber,
                                            bool isFailOverToPeer, bool outputXMLRawData,
                                            bool compatibilitymode, bool isStdOutput)
{
    return executeMethod(TargetNameSpace, instanceName, method, inParameterList, outParameterList,
                         transaction, timeout, ipAddress, portNumber, isFailOverToPeer,
                         outputXMLRawData, compatibilitymode, isStdOutput);
}
