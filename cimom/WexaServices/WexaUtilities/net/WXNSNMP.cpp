#include "WXNSNMP.h"

// net-snmp's configuration header must come before its library headers.
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/library/asn1.h>

#include <new>
#include <vector>

#include "QumoConfigManager.h"
#include "WXNNetException.h"
#include "WXNSNMPException.h"
#include "WXNSockAddr.h"
#include "WXNSocket.h"

namespace {

const size_t REQUEST_BUFFER_SIZE = 8192;
const size_t REPLY_BUFFER_SIZE = 1024;
const size_t MAX_REPLY_OID_LEN = 128;
const int ATTEMPTS = 3;
const int RECV_TIMED_OUT = 5;  // WXNSocket::wait's time-out code
const int SEQUENCE_HEADER_LEN = 4;

const u_char SNMP_SEQUENCE = ASN_SEQUENCE | ASN_CONSTRUCTOR;
const u_char GET_REQUEST_PDU = 0xA0;
const u_char GET_NEXT_REQUEST_PDU = 0xA1;
const u_char GET_RESPONSE_PDU = 0xA2;
const u_char IP_ADDRESS = 0x40;
const u_char COUNTER = 0x41;
const u_char GAUGE = 0x42;
const u_char TIMETICKS = 0x43;

// ipAddrTable.ipAdEntAddr: 1.3.6.1.2.1.4.20.1.1
const uint32_t IP_ADDR_COLUMN[] = {1, 3, 6, 1, 2, 1, 4, 20, 1, 1};
const uint32_t IP_ADDR_COLUMN_LEN = 10;

const WXNString COMMUNITY_SETTING("SNMPCommunity");

void encoded(const u_char* p, const char* what)
{
    if (p == nullptr)
        throw WXNSNMPException(WXNString("SNMP encoding failed: ") + what, SNMP_PARSE_ERROR);
}

void decoded(const u_char* p, const char* what)
{
    if (p == nullptr)
        throw WXNSNMPException(WXNString("SNMP decoding failed: ") + what, SNMP_PARSE_ERROR);
}

WXNString community()
{
    WXNString text;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config == nullptr ||
        !config->getString(QumoConfigManager::category_QUMO, COMMUNITY_SETTING, text) ||
        text.isNull())
        throw WXNSNMPException("SNMP community is not configured", SNMP_UNKNOWN_ERROR);
    return text;
}

// Writes the final content length into a header written with length 0.
void closeSequence(u_char* header, const u_char* end)
{
    size_t room = SEQUENCE_HEADER_LEN;
    const size_t length = static_cast<size_t>(end - header) - SEQUENCE_HEADER_LEN;
    encoded(asn_build_sequence(header, &room, header[0], length), "sequence length");
}

u_char* buildInt(u_char* p, size_t* left, long value)
{
    return asn_build_int(p, left, ASN_INTEGER, &value, sizeof(value));
}

u_char* parseInt(u_char* p, size_t* left, long& value, const char* what)
{
    u_char type = 0;
    p = asn_parse_int(p, left, &type, &value, sizeof(value));
    decoded(p, what);
    return p;
}

struct Reply {
    long requestID = 0;
    long errorStatus = 0;
    long errorIndex = 0;
    oid name[MAX_REPLY_OID_LEN];
    size_t nameLen = MAX_REPLY_OID_LEN;
    const u_char* value = nullptr;
    size_t valueLen = 0;
    u_char valueType = 0;
};

// The layout of a GetResponse message with one variable binding.
void parseReply(u_char* p, size_t left, Reply& r)
{
    u_char type = 0;
    p = asn_parse_sequence(p, &left, &type, SNMP_SEQUENCE, "message");
    decoded(p, "message");
    long version = 0;
    p = parseInt(p, &left, version, "version");
    u_char communityText[REPLY_BUFFER_SIZE];
    size_t communityLen = sizeof(communityText);
    p = asn_parse_string(p, &left, &type, communityText, &communityLen);
    decoded(p, "community");
    p = asn_parse_header(p, &left, &type);
    decoded(p, "PDU");
    if (type != GET_RESPONSE_PDU)
        throw WXNSNMPException("SNMP reply is not a GetResponse", SNMP_PARSE_ERROR);
    p = parseInt(p, &left, r.requestID, "request id");
    p = parseInt(p, &left, r.errorStatus, "error status");
    p = parseInt(p, &left, r.errorIndex, "error index");
    p = asn_parse_sequence(p, &left, &type, SNMP_SEQUENCE, "variable bindings");
    decoded(p, "variable bindings");
    p = asn_parse_sequence(p, &left, &type, SNMP_SEQUENCE, "variable binding");
    decoded(p, "variable binding");
    p = asn_parse_objid(p, &left, &type, r.name, &r.nameLen);
    decoded(p, "name");
    if (type != ASN_OBJECT_ID)
        throw WXNSNMPException("SNMP decoding failed: name", SNMP_PARSE_ERROR);
    // The rest of the binding is the value's whole encoding.
    r.value = p;
    r.valueLen = left;
    size_t contentLen = left;
    decoded(asn_parse_header(p, &contentLen, &r.valueType), "value");
}

// A copy of the value's encoding with its type byte replaced, so that the
// decoder of that type accepts it.
std::vector<u_char> retyped(const WXNString& raw, u_char type)
{
    std::vector<u_char> copy(raw.data(), raw.data() + raw.length());
    copy[0] = type;
    return copy;
}

bool isNumberType(u_char type)
{
    return type == ASN_INTEGER || type == COUNTER || type == GAUGE || type == TIMETICKS;
}

bool isTimeticks(u_char type)
{
    return type == TIMETICKS;
}

bool isOctetString(u_char type)
{
    return type == ASN_OCTET_STR;
}

// The value of the name itself, whose type accepts must take; raw is its
// whole encoding.
int fetchValue(const WXNString& hostname, const WXNSmrPtr<WXNSocket>& socket,
               const uint32_t* var_name, uint32_t var_name_len, bool getNext,
               bool (*accepts)(u_char), u_char& type, WXNString& raw)
{
    const int rc = WXNSNMP::_getSNMPVarData(hostname, socket, var_name, var_name_len, type, raw,
                                            getNext, var_name_len);
    if (rc != SNMP_SUCCESS)
        return rc;
    return accepts(type) ? SNMP_SUCCESS : SNMP_UNEXPECTED_RESPONSE_TYPE;
}

// Strictly greater in lexicographic order.
bool advances(const std::vector<uint32_t>& next, const std::vector<uint32_t>& previous)
{
    for (size_t i = 0; i < next.size() && i < previous.size(); ++i) {
        if (next[i] != previous[i])
            return next[i] > previous[i];
    }
    return next.size() > previous.size();
}

}  // namespace

int32_t WXNSNMP::_globalRequestID = 0;
WXNCriticalSection WXNSNMP::_globalRequestIDLock;
int WXNSNMP::_agentPort = 161;
int WXNSNMP::_replyWaitMs = 3000;

int32_t WXNSNMP::_getSafeRequestID()
{
    WXNCriticalSectionGuard guard(_globalRequestIDLock);
    return ++_globalRequestID;
}

size_t WXNSNMP::_build_request(unsigned char* buf, size_t buf_len, const uint32_t* which_var,
                               uint32_t var_len, int32_t reqID, bool getNext)
{
    const WXNString communityText = community();
    std::vector<oid> name(which_var, which_var + var_len);

    // Each sequence header is written with length 0 first and closed once
    // its contents stand behind it.
    u_char* p = buf;
    size_t left = buf_len;
    u_char* message = p;
    p = asn_build_sequence(p, &left, SNMP_SEQUENCE, 0);
    encoded(p, "message");
    p = buildInt(p, &left, 0);
    encoded(p, "version");
    p = asn_build_string(p, &left, ASN_OCTET_STR,
                         reinterpret_cast<const u_char*>(communityText.data()),
                         communityText.length());
    encoded(p, "community");
    u_char* pdu = p;
    p = asn_build_sequence(p, &left, getNext ? GET_NEXT_REQUEST_PDU : GET_REQUEST_PDU, 0);
    encoded(p, "PDU");
    p = buildInt(p, &left, reqID);
    encoded(p, "request id");
    p = buildInt(p, &left, 0);
    encoded(p, "error status");
    p = buildInt(p, &left, 0);
    encoded(p, "error index");
    u_char* bindings = p;
    p = asn_build_sequence(p, &left, SNMP_SEQUENCE, 0);
    encoded(p, "variable bindings");
    u_char* binding = p;
    p = asn_build_sequence(p, &left, SNMP_SEQUENCE, 0);
    encoded(p, "variable binding");
    p = asn_build_objid(p, &left, ASN_OBJECT_ID, name.data(), name.size());
    encoded(p, "name");
    p = asn_build_null(p, &left, ASN_NULL);
    encoded(p, "value");

    closeSequence(binding, p);
    closeSequence(bindings, p);
    closeSequence(pdu, p);
    closeSequence(message, p);
    return static_cast<size_t>(p - buf);
}

int WXNSNMP::_getSNMPVarData(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                             const uint32_t* var_name, uint32_t var_name_len,
                             unsigned char& retType, WXNString& retVal, bool getNext,
                             uint32_t numOIDElementsToVerify)
{
    if (pWXNSocket.IsNull() || pWXNSocket->getSocket() == 0)
        return SNMP_SOCKET_ERROR;
    retType = 0;
    retVal = WXNString();
    try {
        std::vector<u_char> request(REQUEST_BUFFER_SIZE);
        const int32_t requestID = _getSafeRequestID();
        const size_t requestLen = _build_request(request.data(), request.size(), var_name,
                                                 var_name_len, requestID, getNext);
        WXNSockAddr agent(hostname, _agentPort, 0, 1, 0, false);
        if (!agent.isValid())
            return SNMP_UNKNOWN_ERROR;

        bool answered = false;
        for (int attempt = 0; attempt < ATTEMPTS && !answered; ++attempt) {
            pWXNSocket->putto(reinterpret_cast<const char*>(request.data()), requestLen, agent);
            try {
                pWXNSocket->wait(_replyWaitMs);
                answered = true;
            } catch (const WXNNetException& e) {
                if (e.GetErrorCode() != RECV_TIMED_OUT)
                    throw;
            }
        }
        if (!answered)
            return SNMP_REQUEST_TIMED_OUT;

        std::vector<u_char> datagram(REPLY_BUFFER_SIZE);
        const int received = pWXNSocket->get(reinterpret_cast<char*>(datagram.data()),
                                             datagram.size());
        Reply reply;
        parseReply(datagram.data(), received > 0 ? static_cast<size_t>(received) : 0, reply);
        retType = reply.valueType;

        // The last failing check decides.
        int result = SNMP_SUCCESS;
        if (reply.requestID != requestID)
            result = SNMP_BAD_REQUEST_ID;
        if (reply.errorStatus != 0 || reply.errorIndex != 0)
            result = SNMP_REMOTE_AGENT_ERROR;
        for (uint32_t i = 0; i < numOIDElementsToVerify && i < reply.nameLen && i < var_name_len;
             ++i) {
            if (reply.name[i] != var_name[i]) {
                result = SNMP_UNEXPECTED_OID;
                break;
            }
        }
        if (result == SNMP_SUCCESS)
            retVal = WXNString(reinterpret_cast<const char*>(reply.value), reply.valueLen);
        return result;
    } catch (const WXNSNMPException& e) {
        return e.GetErrorCode();
    } catch (const std::bad_alloc&) {
        return SNMP_OUT_OF_MEMORY;
    } catch (...) {
        return SNMP_UNKNOWN_ERROR;
    }
}

int WXNSNMP::_decodeSigned(const WXNString& raw, int32_t& value)
{
    std::vector<u_char> copy = retyped(raw, ASN_INTEGER);
    size_t left = copy.size();
    u_char type = 0;
    long number = 0;
    if (asn_parse_int(copy.data(), &left, &type, &number, sizeof(number)) == nullptr)
        return SNMP_PARSE_ERROR;
    value = static_cast<int32_t>(number);
    return SNMP_SUCCESS;
}

int WXNSNMP::_decodeUnsigned(const WXNString& raw, uint32_t& value)
{
    std::vector<u_char> copy = retyped(raw, COUNTER);
    size_t left = copy.size();
    u_char type = 0;
    u_long number = 0;
    if (asn_parse_unsigned_int(copy.data(), &left, &type, &number, sizeof(number)) == nullptr)
        return SNMP_PARSE_ERROR;
    value = static_cast<uint32_t>(number);
    return SNMP_SUCCESS;
}

int WXNSNMP::getOctetStringVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                               const uint32_t* var_name, uint32_t var_name_len,
                               WXNString& retVal, bool getNext)
{
    u_char type = 0;
    WXNString raw;
    const int rc =
        fetchValue(hostname, pWXNSocket, var_name, var_name_len, getNext, isOctetString, type, raw);
    if (rc != SNMP_SUCCESS)
        return rc;
    std::vector<u_char> text(raw.length());
    size_t textLen = text.size();
    size_t left = raw.length();
    if (asn_parse_string(reinterpret_cast<u_char*>(raw.data()), &left, &type, text.data(),
                         &textLen) == nullptr)
        return SNMP_PARSE_ERROR;
    retVal = WXNString(reinterpret_cast<const char*>(text.data()), textLen);
    return SNMP_SUCCESS;
}

int WXNSNMP::getIntegerVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                           const uint32_t* var_name, uint32_t var_name_len, int32_t& retVal,
                           bool getNext)
{
    u_char type = 0;
    WXNString raw;
    const int rc =
        fetchValue(hostname, pWXNSocket, var_name, var_name_len, getNext, isNumberType, type, raw);
    if (rc != SNMP_SUCCESS)
        return rc;
    return _decodeSigned(raw, retVal);
}

int WXNSNMP::getUnsignedIntegerVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                                   const uint32_t* var_name, uint32_t var_name_len,
                                   uint32_t& retVal, bool getNext)
{
    u_char type = 0;
    WXNString raw;
    const int rc =
        fetchValue(hostname, pWXNSocket, var_name, var_name_len, getNext, isNumberType, type, raw);
    if (rc != SNMP_SUCCESS)
        return rc;
    return _decodeUnsigned(raw, retVal);
}

int WXNSNMP::getTimeticksVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                             const uint32_t* var_name, uint32_t var_name_len, int32_t& retVal,
                             bool getNext)
{
    u_char type = 0;
    WXNString raw;
    const int rc =
        fetchValue(hostname, pWXNSocket, var_name, var_name_len, getNext, isTimeticks, type, raw);
    if (rc != SNMP_SUCCESS)
        return rc;
    return _decodeSigned(raw, retVal);
}

int WXNSNMP::getIPList(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                       WXNValSlist<uint32_t>& ipList)
{
    ipList.clear();
    std::vector<uint32_t> request(IP_ADDR_COLUMN, IP_ADDR_COLUMN + IP_ADDR_COLUMN_LEN);
    for (;;) {
        u_char type = 0;
        WXNString raw;
        int rc = _getSNMPVarData(hostname, pWXNSocket, request.data(),
                                 static_cast<uint32_t>(request.size()), type, raw, true,
                                 IP_ADDR_COLUMN_LEN);
        if (rc == SNMP_UNEXPECTED_OID)
            return SNMP_SUCCESS;  // the walk has left the column
        if (rc != SNMP_SUCCESS)
            return rc;
        if (type != IP_ADDRESS)
            return SNMP_UNEXPECTED_RESPONSE_TYPE;
        u_char octets[4];
        size_t octetsLen = sizeof(octets);
        size_t left = raw.length();
        if (asn_parse_string(reinterpret_cast<u_char*>(raw.data()), &left, &type, octets,
                             &octetsLen) == nullptr ||
            octetsLen != sizeof(octets))
            return SNMP_PARSE_ERROR;

        std::vector<uint32_t> next(IP_ADDR_COLUMN, IP_ADDR_COLUMN + IP_ADDR_COLUMN_LEN);
        next.insert(next.end(), octets, octets + 4);
        // An agent that does not move forward would keep the walk going.
        if (!advances(next, request))
            return SNMP_UNEXPECTED_OID;
        ipList.append(static_cast<uint32_t>(octets[0]) | static_cast<uint32_t>(octets[1]) << 8 |
                      static_cast<uint32_t>(octets[2]) << 16 |
                      static_cast<uint32_t>(octets[3]) << 24);
        request.swap(next);
    }
}
