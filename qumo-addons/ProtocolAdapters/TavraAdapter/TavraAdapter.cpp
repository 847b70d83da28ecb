#include "TavraAdapter.h"

#include <stdexcept>

#include "AdapterUtils.h"
#include "AssociatorsOperation.h"
#include "AtomSaxHandler.h"
#include "AuthenticationHelper.h"
#include "CI_Exception.h"
#include "CimOverTavraHttpRequest.h"
#include "ContentNegotiation.h"
#include "CreateInstanceOperation.h"
#include "DeleteInstanceOperation.h"
#include "EnumerateClassesOperation.h"
#include "EnumerateInstancesOperation.h"
#include "ErrorStreamWriterFactory.h"
#include "ExecQueryOperation.h"
#include "GetHttpOptionVerbsOperation.h"
#include "GetInstanceOperation.h"
#include "GetServiceDocumentOperation.h"
#include "GetTypesOperation.h"
#include "HTTPAdapterInputData.h"
#include "InvokeMethodOperation.h"
#include "ModifyInstanceOperation.h"
#include "PulledAssociatorsOperation.h"
#include "PulledEnumerateInstancesOperation.h"
#include "QumoClientInfo.h"
#include "RequestRegistration.h"
#include "TavraException.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WexaBaseException.h"
#include "dv_si_syslog.h"

namespace {

const char* const LOG_SOURCE = "TavraAdapter";
const char* const GET_OPERATION = "TavraAdapter::getOperation";

// The CIM status of a server error that reached the adapter: its own code
// when it is one, else CIM_ERR_FAILED.
int cimStatusOf(const WexaBaseException& e)
{
    const int code = e.getCode();
    return code >= CIM_ERR_FAILED && code <= CIM_ERR_SERVER_IS_SHUTTING_DOWN ? code : CIM_ERR_FAILED;
}

// The request as the server counts it: in once when the adapter begins it,
// out exactly once. The body reader counts a request in itself and out when
// it turns it away; through this registration the first is no second count
// and the second is the one count out.
class CountedRequest : public qumo::pa::common::RequestRegistration {
public:
    explicit CountedRequest(IWexaOperationHandlerContext& server) : RequestRegistration(server)
    {
        registerRequest();
    }
    ~CountedRequest() override { release(); }

    void registerRequest() override
    {
        if (_counted)
            return;
        RequestRegistration::registerRequest();
        _counted = true;
    }
    void deRegisterRequest() override
    {
        if (!_counted)
            return;
        _counted = false;
        RequestRegistration::deRegisterRequest();
    }

private:
    bool _counted = false;
};

bool headerContains(const WXNString* header, const char* text)
{
    return header != nullptr && header->contains(text, 0);
}

}  // namespace

TavraAdapter::TavraAdapter(IWexaOperationHandlerContext& handlerContext) : context(handlerContext)
{
    // The XML library serves every Atom body parse.
    tavra::parsers::AtomSaxHandler::initialize();
}

TavraAdapter::~TavraAdapter() {}

void TavraAdapter::processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                SecurityToken, bool&, bool&)
{
}

bool TavraAdapter::canProcess(const WXNHTTPRequest& request) const
{
    const WXNString* contentType = request.getContentType();
    const WXNString* accept = request.getAccept();
    // Whatever it accepts, a request for the protocol's resources is the
    // protocol's to answer, with 406 where it takes nothing written here.
    const WXNString& uri = request.getRawUri();
    if (!uri.isNull() && uri.beginsWith(CimOverTavraHttpRequest::QUMO_TAVRA_BASE_URI))
        return true;
    return headerContains(contentType, "atom+xml") ||
           headerContains(contentType, tavra::ContentNegotiation::JSON_MEDIA_TYPE) ||
           headerContains(accept, tavra::ContentNegotiation::ATOM_MEDIA_TYPE) ||
           headerContains(accept, tavra::ContentNegotiation::JSON_MEDIA_TYPE);
}

TavraHttpRequest::RESOURCE_REPRESENTATION TavraAdapter::getDefaultRespFormat(
    const WXNHTTPRequest& request)
{
    TavraHttpRequest::RESOURCE_REPRESENTATION chosen;
    if (tavra::ContentNegotiation::choose(request.getAccept(), request.getContentType(), chosen))
        return chosen;
    return tavra::ContentNegotiation::byContentType(request.getContentType());
}

void TavraAdapter::processInput(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                SecurityToken token, bool& persistConnection,
                                bool& clientStreamsImported)
{
    if (!AuthenticationHelper::authenticateRequest(request, response, true, istr, ostr, token))
        return;
    CountedRequest registration(context);
    qumo::pa::common::HTTPAdapterInputData input(request, response, istr, ostr, token,
                                                 persistConnection, clientStreamsImported,
                                                 registration);
    TavraHttpRequest::RESOURCE_REPRESENTATION errorRepresentation = getDefaultRespFormat(request);
    try {
        TavraHttpRequest tavraRequest(request, input);
        errorRepresentation = tavraRequest.getResourceRepresentation();
        CimOverTavraHttpRequest cimRequest(tavraRequest);
        tavra::TavraOperationPtr operation = getOperation(&context, token, cimRequest);
        executeOp(operation, input);
        operation = tavra::TavraOperationPtr();
    } catch (const tavra::TavraException& e) {
        // The document tells the client what was wrong; where it was found
        // is for the log.
        logError((e.getWhere() + "-" + e.what()).data());
        writeErrorDocument(errorRepresentation, input, e.getCimStatus(), e.getHttpStatus(), e.what());
    } catch (const WXNHTTPException& e) {
        logError((e.getWhere() + "-" + e.getMessage()).data());
        // The body reader has answered (413, 400) or turned the request away
        // as the server is not serving, and the connection must end: a
        // second answer would follow the first on the wire.
        if (e.getCode() == WXN_HTTP_ERROR_TERMINATE_CONNECTION)
            throw;
        // A request the HTTP layer could not read (a bad escape in the URL).
        writeErrorDocument(errorRepresentation, input, CIM_ERR_INVALID_PARAMETER, 0,
                           e.getMessage());
    } catch (const WexaBaseException& e) {
        logError((e.getWhere() + "-" + e.getMessage()).data());
        writeErrorDocument(errorRepresentation, input, cimStatusOf(e), 0, e.getMessage());
    } catch (const std::exception& e) {
        logError(e.what());
        throw;
    } catch (const CI_ExError& e) {
        logError(e.asString(78).data());
        throw;
    } catch (const CI_ExFatal& e) {
        logError(e.asString(78).data());
        dv_si_panic_internal(__FILE__, static_cast<unsigned>(__LINE__));
    } catch (...) {
        logError("Unknown exception at processOperation");
        throw;
    }
    registration.release();
    logTrace("Request processing completed normally");
}

tavra::TavraOperationPtr TavraAdapter::getOperation(
    IWexaOperationHandlerContext* context, const WXNSmrPtr<qumo::security::ISecurityToken>& token,
    const CimOverTavraHttpRequest& request)
{
    switch (request.getCimOperation()) {
    case CimOverTavraHttpRequest::GetInstance:
        return tavra::newTavraOperation<tavra::GetInstanceOperation>(context, token, request);
    case CimOverTavraHttpRequest::Associators:
        if (request.isPulledOperation())
            return tavra::newTavraOperation<tavra::PulledAssociatorsOperation>(context, token,
                                                                                request);
        return tavra::newTavraOperation<tavra::AssociatorsOperation>(context, token, request);
    case CimOverTavraHttpRequest::EnumerateInstances:
        if (request.isPulledOperation())
            return tavra::newTavraOperation<tavra::PulledEnumerateInstancesOperation>(
                context, token, request);
        return tavra::newTavraOperation<tavra::EnumerateInstancesOperation>(context, token,
                                                                             request);
    case CimOverTavraHttpRequest::ExecQuery:
        return tavra::newTavraOperation<tavra::ExecQueryOperation>(context, token, request);
    case CimOverTavraHttpRequest::InvalidOperation: {
        const TavraHttpRequest& parsed = request.getTavraHttpRequest();
        const TavraHttpRequest::TAVRA_OPERATION kind = parsed.getTavraOperation();
        if (kind == TavraHttpRequest::SERVICE_DOCUMENT)
            return tavra::newTavraOperation<tavra::GetServiceDocumentOperation>(context, token,
                                                                                 request);
        if (parsed.isHttpOptionsVerb() && (kind == TavraHttpRequest::INSTANCES_ID ||
                                           kind == TavraHttpRequest::TYPES_NAME_INSTANCES))
            return tavra::newTavraOperation<tavra::GetHttpOptionVerbsOperation>(context, token,
                                                                                 request);
        break;
    }
    case CimOverTavraHttpRequest::GetClass:
        return tavra::newTavraOperation<GetTypesOperation>(context, token, request);
    case CimOverTavraHttpRequest::EnumerateClasses:
        return tavra::newTavraOperation<EnumerateClassesOperation>(context, token, request);
    case CimOverTavraHttpRequest::CreateInstance:
        return tavra::newTavraOperation<tavra::CreateInstanceOperation>(context, token, request);
    case CimOverTavraHttpRequest::ModifyInstance:
        return tavra::newTavraOperation<tavra::ModifyInstanceOperation>(context, token, request);
    case CimOverTavraHttpRequest::DeleteInstance:
        return tavra::newTavraOperation<tavra::DeleteInstanceOperation>(context, token, request);
    case CimOverTavraHttpRequest::InvokeMethod:
        return tavra::newTavraOperation<tavra::InvokeMethodOperation>(context, token, request);
    case CimOverTavraHttpRequest::EnumerateAllInstances:
        tavra::TavraException::throwException(GET_OPERATION, "Operation /instances not supported",
                                              CIM_ERR_NOT_SUPPORTED);
    default:
        break;
    }
    tavra::TavraException::throwException(GET_OPERATION, "Invalid operation",
                                          CIM_ERR_NOT_SUPPORTED);
}

void TavraAdapter::executeOp(const tavra::TavraOperationPtr& operation,
                             qumo::pa::common::HTTPAdapterInputData& input) const
{
    if (operation.IsNull())
        return;
    WXNGenericHTTPOStream& ostr = input.getWXNGenericHTTPOStream();
    WXNString localAddress, localPort, peerAddress, peerPort, userName;
    ostr.getServerAddressString(localAddress, localPort);
    ostr.getPeerAddressString(peerAddress, peerPort);
    const bool ppp = ostr.isPPP();
    const bool loopback = ostr.isLoopback();
    const WXNSmrPtr<WXNValSlist<WXNString> > roles =
        AuthenticationHelper::getUserNameRoles(input.getISecurityToken(), userName);
    const WXNSmrPtr<IQumoClientInfo> clientInfo(new QumoClientInfo(
        localAddress, localPort, peerAddress, peerPort, ppp, loopback, userName, roles, nullptr,
        nullptr));
    operation->setClientInfo(clientInfo);
    operation->process(ostr, operation);
}

void TavraAdapter::writeErrorDocument(TavraHttpRequest::RESOURCE_REPRESENTATION representation,
                                      qumo::pa::common::HTTPAdapterInputData& input, int cimStatus,
                                      int httpStatus, const WXNString& text)
{
    // The document says the connection closes; the server is to close it.
    input.getPersistConnection() = false;
    WXNSmrPtr<tavra::writer::ErrorStreamWriter> writer =
        tavra::writer::ErrorStreamWriterFactory::newErrorStreamWriter(
            representation, input.getWXNGenericHTTPOStream(), input);
    if (writer.IsNull())
        return;
    if (httpStatus == 0)
        writer->writeError(static_cast<std::int32_t>(cimStatus), text);
    else
        writer->writeError(static_cast<std::int32_t>(cimStatus),
                           static_cast<tavra::writer::ErrorStreamWriter::HTTPStatus>(httpStatus), text);
}

void TavraAdapter::logTrace(const char* text)
{
    AdapterUtils::log(LOG_SOURCE, text != nullptr ? text : "", WexaTraceLog::WEXA_TRACE);
}

void TavraAdapter::logError(const char* text)
{
    AdapterUtils::log(LOG_SOURCE, text != nullptr ? text : "", WexaTraceLog::WEXA_ERROR);
}

WXNString TavraAdapter::getProtocol() const
{
    return "TAVRA";
}

WXNString TavraAdapter::getAdapterName() const
{
    return "TavraAdapter";
}

WXNString TavraAdapter::getVersion() const
{
    return "1.0";
}

bool TavraAdapter::getValidated() const
{
    return false;
}

uint16_t TavraAdapter::getStatus() const
{
    return 1;
}

uint16_t TavraAdapter::getCommunicationMechanism() const
{
    return 0;
}

WXNString TavraAdapter::getCommunicationMechanismDescription() const
{
    return "TAVRA";
}

bool TavraAdapter::isManagementCommunicationMechanism() const
{
    return false;
}

IWexaProtocolAdapter::NumberList TavraAdapter::getFunctionalProfilesSupported() const
{
    NumberList profiles(new WXNValSlist<uint16_t>());
    for (const uint16_t profile : {2, 3, 5, 6})
        profiles->append(profile);
    return profiles;
}

IWexaProtocolAdapter::TextList TavraAdapter::getFunctionalProfileDescriptions() const
{
    TextList descriptions(new WXNValSlist<WXNString>());
    for (const char* description :
         {"Basic Read", "Basic Write", "Instance Manipulation", "Association Traversal"})
        descriptions->append(description);
    return descriptions;
}

IWexaProtocolAdapter::NumberList TavraAdapter::getAuthenticationMechanismsSupported() const
{
    NumberList mechanisms(new WXNValSlist<uint16_t>());
    mechanisms->append(3);
    return mechanisms;
}

IWexaProtocolAdapter::TextList TavraAdapter::getAuthenticationMechanismDescriptions() const
{
    TextList descriptions(new WXNValSlist<WXNString>());
    descriptions->append("Basic");
    return descriptions;
}

uint16_t TavraAdapter::getAdvertisedType() const
{
    return 2;
}

IWexaProtocolAdapter::URLList TavraAdapter::getURL() const
{
    return URLList();
}

bool TavraAdapter::canDeliverIndication(const WXNSmrPtr<IWexaObject>&) const
{
    return false;
}

bool TavraAdapter::deliverIndication(WXNString, WXNSmrPtr<IWexaObject>, WXNSmrPtr<IWexaObject>,
                                     PropertyList)
{
    return false;
}
