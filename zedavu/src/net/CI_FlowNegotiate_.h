// The in-band negotiation between two flow ends: the HTTP-like text lines
// of versions, keep-alive capabilities and offered protection, and the run
// of the whole exchange on a freshly built stack.
//
// Every reader works on a buffered head and takes no byte from the flow
// below beyond what it consumes, so that a peer that does not negotiate
// finds its bytes unread in the head.
//
// Thread-safety: one stack at a time per call; no shared state besides the
// settings read at start-up and the site secret.
#ifndef CI_FLOWNEGOTIATE__H
#define CI_FLOWNEGOTIATE__H

#include <cstddef>
#include <cstdint>

#include "CI_FlowEncryptor_IF.h"
#include "CI_String.h"
#include "dv_si_types.h"

class CI_FlowBufferedHead_U;
class CI_FlowPhysical_U;

namespace CI_FlowNegotiate_ {

extern char const requestPrefix[];
extern char const responsePrefix[];
extern char const versionPrefix[];
extern char const capabilitiesPrefix[];
extern char const demarcationLine[];
extern char const keepAliveWordSent[];
extern char const keepAliveWordKnown[];

// The longest fixed text; the head's unget room is at least this.
size_t const lookAhead = 97;
size_t const lineLimit = 1048576;
size_t const smallestBuffer = 256;
uint8_t const highestSessionVersion = 2;

void sendRequest(CI_FlowBufferedHead_U* head, unsigned version, uint32_t keyExchanges,
                 uint32_t encryptions);
void sendResponse(CI_FlowBufferedHead_U* head, unsigned version, uint32_t keyExchanges,
                  uint32_t encryptions);
void sendProtocolVersion(CI_FlowBufferedHead_U* head, unsigned sessionVersion);
void sendCapability(CI_FlowBufferedHead_U* head, char const* word);

// Consumes text when the input starts with it; otherwise the input is left
// as it was.
dv_bool_t expect(CI_FlowBufferedHead_U* head, char const* text);
// Drops whole lines until the input starts with text (true), or until
// lines lines were dropped (false); a negative count is no limit.
dv_bool_t waitfor(CI_FlowBufferedHead_U* head, char const* text, long lines);
// Drops an HTTP CONNECT request at the start of the input.
void receivePossibleConnect(CI_FlowBufferedHead_U* head);
// False when the input does not hold a request (or response); the bytes
// then stay unread when they did not start like one.
dv_bool_t receiveRequest(CI_FlowBufferedHead_U* head, unsigned& version, uint32_t& keyExchanges,
                         uint32_t& encryptions);
dv_bool_t receiveResponse(CI_FlowBufferedHead_U* head, unsigned& version, uint32_t& keyExchanges,
                          uint32_t& encryptions);
// A peer that sends no version header has version 0 (true).
dv_bool_t receiveProtocolVersion(CI_FlowBufferedHead_U* head, unsigned& sessionVersion);
void receiveCapabilities(CI_FlowBufferedHead_U* head, dv_bool_t& expectKeepAlives);
// CI_ExError CI_EBADNEGVER unless version is 1.
void verifyNegotiationVersion(unsigned version);

// The whole negotiation on a built stack; returns the connection
// properties. A failure closes the physical flow and is raised with the
// head's context.
CI_String negotiateCrypto(dv_bool_t initiator, CI_FlowBufferedHead_U* head,
                          CI_FlowPhysical_U* physical, CI_FlowEncryptor_IF::KeyExchange myKeyExchanges,
                          CI_FlowEncryptor_IF::Encryption myEncryptions);

// The peer's address for log lines, or the flow's description when it has
// none.
CI_String peerText(CI_FlowPhysical_U* physical);

}  // namespace CI_FlowNegotiate_

#endif
