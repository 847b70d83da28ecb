// WXNSNMP: reads single values from an SNMP agent with SNMPv1 Get and
// GetNext requests over UDP (agent port 161), and walks the agent's table
// of IPv4 addresses. BER encoding and decoding are net-snmp's.
//
// The community is the setting "SNMPCommunity" of category "QUMO"; there is
// no built-in one, and without it every request fails with
// SNMP_UNKNOWN_ERROR before anything is sent.
//
// All operations are static and return a result code; nothing is thrown.
// The caller supplies a datagram socket and keeps it: the client neither
// opens nor closes it. Only the request-id counter is shared (under its
// lock); calls that share one socket must not overlap.
#ifndef WXN_SNMP_H
#define WXN_SNMP_H

#include <cstddef>
#include <cstdint>

#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNSocket;

enum {
    SNMP_SUCCESS = 0,
    SNMP_REQUEST_TIMED_OUT = 1,
    SNMP_BAD_REQUEST_ID = 2,
    SNMP_OUT_OF_MEMORY = 3,
    SNMP_REMOTE_AGENT_ERROR = 4,
    SNMP_UNEXPECTED_OID = 5,
    SNMP_UNEXPECTED_RESPONSE_TYPE = 6,
    SNMP_PARSE_ERROR = 7,
    SNMP_SOCKET_ERROR = 8,
    SNMP_UNKNOWN_ERROR = 9
};

class WXNSNMP {
public:
    // var_name holds var_name_len sub-identifiers; getNext chooses GetNext.
    // On a code other than SNMP_SUCCESS retVal is left unchanged.
    static int getOctetStringVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                                 const uint32_t* var_name, uint32_t var_name_len,
                                 WXNString& retVal, bool getNext);
    // INTEGER, Counter, Gauge or TimeTicks, decoded as a signed integer.
    static int getIntegerVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                             const uint32_t* var_name, uint32_t var_name_len, int32_t& retVal,
                             bool getNext);
    // The same four types, decoded as an unsigned integer.
    static int getUnsignedIntegerVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                                     const uint32_t* var_name, uint32_t var_name_len,
                                     uint32_t& retVal, bool getNext);
    // TimeTicks alone.
    static int getTimeticksVar(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                               const uint32_t* var_name, uint32_t var_name_len, int32_t& retVal,
                               bool getNext);
    // Every address of the agent's ipAddrTable, each as the number whose
    // bytes, least significant first, are the octets in address order. The
    // walk ends at the end of the column; an agent whose next address does
    // not advance ends it with SNMP_UNEXPECTED_OID. Addresses gathered
    // before a failure stay in ipList.
    static int getIPList(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                         WXNValSlist<uint32_t>& ipList);

    // One request and its reply. retVal receives the value's whole
    // encoding (type, length, contents) and retType its type; the first
    // numOIDElementsToVerify sub-identifiers of the reply's name must equal
    // the requested ones.
    static int _getSNMPVarData(const WXNString& hostname, WXNSmrPtr<WXNSocket> pWXNSocket,
                               const uint32_t* var_name, uint32_t var_name_len,
                               unsigned char& retType, WXNString& retVal, bool getNext,
                               uint32_t numOIDElementsToVerify);
    // Encodes a request into buf and returns its length. Throws
    // WXNSNMPException: SNMP_PARSE_ERROR when the encoder fails,
    // SNMP_UNKNOWN_ERROR when no community is configured.
    static size_t _build_request(unsigned char* buf, size_t buf_len, const uint32_t* which_var,
                                 uint32_t var_len, int32_t reqID, bool getNext);
    // The next request id: 1 for the first request of the process.
    static int32_t _getSafeRequestID();

protected:
    // The agent's UDP port and the wait for a reply per attempt.
    static int _agentPort;
    static int _replyWaitMs;

private:
    WXNSNMP() = delete;

    static int _decodeSigned(const WXNString& raw, int32_t& value);
    static int _decodeUnsigned(const WXNString& raw, uint32_t& value);

    static int32_t _globalRequestID;
    static WXNCriticalSection _globalRequestIDLock;
};

#endif
