// The in-band negotiation of flow connections and the two operations that
// build negotiated stacks.
#include "CI_FlowNegotiate_.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowKeySetup_.h"
#include "CI_FlowLogger_U.h"
#include "CI_FlowPhysical_U.h"
#include "CI_FlowSocket_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "CI_fmt.h"
#include "NX_SockAddr.h"
#include "dv_si_init.h"

namespace CI_FlowNegotiate_ {

char const requestPrefix[] = "OPTIONS * HTTP/1.1\r\nHost:\r\nx-DORVIK-protocol-info: ";
char const responsePrefix[] =
    "HTTP/1.1 200 OK\r\nDate: Fri, 05 Mar 2004 22:07:44 GMT\r\nContent-Length: 0\r\n"
    "x-DORVIK-protocol-info: ";
char const versionPrefix[] = "x-DORVIK-protocol-version-string: ";
char const capabilitiesPrefix[] = "x-DORVIK-protocol-capabilities-string: ";
char const demarcationLine[] = "x-DORVIK-protocol-demarcation-string: \n";
char const keepAliveWordSent[] = "expectskeepalives";
// Older ends look for this spelling; the one sent is therefore never seen.
char const keepAliveWordKnown[] = "expectkeepalives";

namespace {

size_t const infoLength = 24;
size_t const versionFieldLength = 4;
int const negotiationSeconds = 30;
char const connectWord[] = "CONNECT";

void sendText(CI_FlowBufferedHead_U* head, CI_String const& text)
{
    head->write(text.data(), text.length());
    head->flush();
}

void sendInfo(CI_FlowBufferedHead_U* head, char const* prefix, unsigned version,
              uint32_t keyExchanges, uint32_t encryptions)
{
    char info[infoLength + 1];
    std::snprintf(info, sizeof info, "%02X %08X %08X\r\n\r\n", version & 0xFFu, keyExchanges,
                  encryptions);
    CI_String text(prefix);
    text += info;
    sendText(head, text);
}

dv_bool_t isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\r' || c == '\n' || c == '\f';
}

// One number of 1 to maxDigits hexadecimal digits after optional blanks.
dv_bool_t scanHex(char const* text, size_t length, size_t& at, unsigned maxDigits, uint32_t& out)
{
    while (at < length && isBlank(text[at]))
        ++at;
    uint32_t value = 0;
    unsigned digits = 0;
    while (at < length && digits < maxDigits && std::isxdigit(static_cast<unsigned char>(text[at]))) {
        int c = std::tolower(static_cast<unsigned char>(text[at]));
        value = value * 16 + static_cast<uint32_t>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
        ++digits;
        ++at;
    }
    if (digits == 0)
        return 0;
    out = value;
    return 1;
}

dv_bool_t receiveInfo(CI_FlowBufferedHead_U* head, char const* prefix, unsigned& version,
                      uint32_t& keyExchanges, uint32_t& encryptions)
{
    if (!expect(head, prefix))
        return 0;
    char info[infoLength];
    head->fillRead(info, infoLength, infoLength, infoLength);
    size_t at = 0;
    uint32_t v = 0, kx = 0, en = 0;
    if (!scanHex(info, infoLength, at, 2, v) || !scanHex(info, infoLength, at, 8, kx) ||
        !scanHex(info, infoLength, at, 8, en))
        return 0;
    version = v;
    keyExchanges = kx;
    encryptions = en;
    return 1;
}

}  // namespace

void sendRequest(CI_FlowBufferedHead_U* head, unsigned version, uint32_t keyExchanges,
                 uint32_t encryptions)
{
    sendInfo(head, requestPrefix, version, keyExchanges, encryptions);
}

void sendResponse(CI_FlowBufferedHead_U* head, unsigned version, uint32_t keyExchanges,
                  uint32_t encryptions)
{
    sendInfo(head, responsePrefix, version, keyExchanges, encryptions);
}

void sendProtocolVersion(CI_FlowBufferedHead_U* head, unsigned sessionVersion)
{
    char field[versionFieldLength + 1];
    std::snprintf(field, sizeof field, "%02X\r\n", sessionVersion & 0xFFu);
    CI_String text(versionPrefix);
    text += field;
    sendText(head, text);
}

void sendCapability(CI_FlowBufferedHead_U* head, char const* word)
{
    CI_String text(capabilitiesPrefix);
    text += word;
    text += "\r\n";
    sendText(head, text);
}

dv_bool_t expect(CI_FlowBufferedHead_U* head, char const* text)
{
    size_t length = std::strlen(text);
    CI_ASSERT(head->minUnget() >= length);
    size_t bound = head->minBufsize();
    for (size_t i = 0; i < length; ++i) {
        char c = head->getChar(bound);
        if (c != text[i]) {
            head->ungetChar(c);
            head->unget(text, i);
            return 0;
        }
    }
    return 1;
}

dv_bool_t waitfor(CI_FlowBufferedHead_U* head, char const* text, long lines)
{
    for (;;) {
        if (expect(head, text))
            return 1;
        head->readLine(0, lineLimit, 0);
        if (lines > 0 && --lines == 0)
            return 0;
    }
}

void receivePossibleConnect(CI_FlowBufferedHead_U* head)
{
    if (!expect(head, connectWord))
        return;
    while (!(head->readLine(0, lineLimit, 0) == "\r")) {
    }
}

dv_bool_t receiveRequest(CI_FlowBufferedHead_U* head, unsigned& version, uint32_t& keyExchanges,
                         uint32_t& encryptions)
{
    try {
        receivePossibleConnect(head);
        return receiveInfo(head, requestPrefix, version, keyExchanges, encryptions);
    } catch (CI_ExError const& e) {
        e.log(CI_Exception_::QUIET_Level);
        return 0;
    }
}

dv_bool_t receiveResponse(CI_FlowBufferedHead_U* head, unsigned& version, uint32_t& keyExchanges,
                          uint32_t& encryptions)
{
    try {
        return receiveInfo(head, responsePrefix, version, keyExchanges, encryptions);
    } catch (CI_ExError const&) {
        return 0;
    }
}

dv_bool_t receiveProtocolVersion(CI_FlowBufferedHead_U* head, unsigned& sessionVersion)
{
    sessionVersion = 0;
    try {
        if (!expect(head, versionPrefix))
            return 1;
        char field[versionFieldLength];
        head->fillRead(field, versionFieldLength, versionFieldLength, versionFieldLength);
        size_t at = 0;
        uint32_t v = 0;
        if (!scanHex(field, versionFieldLength, at, 2, v))
            return 0;
        sessionVersion = v;
        return 1;
    } catch (CI_ExError const&) {
        return 0;
    }
}

void receiveCapabilities(CI_FlowBufferedHead_U* head, dv_bool_t& expectKeepAlives)
{
    expectKeepAlives = 0;
    if (!expect(head, capabilitiesPrefix))
        return;
    CI_String line = head->readLine(1, lineLimit, 0);
    char const* p = line.data();
    size_t n = line.length(), at = 0;
    size_t const known = sizeof keepAliveWordKnown - 1;
    while (at < n) {
        while (at < n && isBlank(p[at]))
            ++at;
        size_t start = at;
        while (at < n && !isBlank(p[at]))
            ++at;
        if (at - start == known && std::memcmp(p + start, keepAliveWordKnown, known) == 0)
            expectKeepAlives = 1;
    }
}

void verifyNegotiationVersion(unsigned version)
{
    if (version != 1)
        CI_ExError(__LINE__, CI_String(__FILE__), CI_EBADNEGVER, CI_fmt(version)).throwThis();
}

CI_String peerText(CI_FlowPhysical_U* physical)
{
    if (CI_FlowSocket_U* socket = dynamic_cast<CI_FlowSocket_U*>(physical)) {
        try {
            return socket->getRemoteAddress().asString();
        } catch (CI_ExError const&) {
        }
    }
    return physical->asString(CI_String());
}

CI_String negotiateCrypto(dv_bool_t initiator, CI_FlowBufferedHead_U* head,
                          CI_FlowPhysical_U* physical, CI_FlowEncryptor_IF::KeyExchange myKeyExchanges,
                          CI_FlowEncryptor_IF::Encryption myEncryptions)
{
    using F = CI_FlowEncryptor_IF;
    CI_String properties;
    std::unique_ptr<CI_Time> keptDeadman;
    try {
        dv_bool_t keepAlivesOff = dv_si_option_value("DV_DISABLE_KEEPALIVES") != 0;
        unsigned myNegotiation = physical->negotiationVersion();
        unsigned mySession = keepAlivesOff ? 1 : highestSessionVersion;
        unsigned hisNegotiation = 0, hisSession = 0;
        uint32_t hisKX = 0, hisEN = 0;

        CI_AbsTime limit = CI_RelTime(negotiationSeconds, 0).asAbsTime();
        keptDeadman.reset(physical->getDeadman()->clone());
        if (limit < keptDeadman->asAbsTime())
            physical->setDeadman(limit);

        dv_bool_t negotiates = 0;
        if (initiator) {
            sendRequest(head, myNegotiation, myKeyExchanges, myEncryptions);
            negotiates = receiveResponse(head, hisNegotiation, hisKX, hisEN);
            if (negotiates) {
                sendProtocolVersion(head, mySession);
                if (!keepAlivesOff)
                    sendCapability(head, keepAliveWordSent);
                receiveProtocolVersion(head, hisSession);
            }
        } else {
            negotiates = receiveRequest(head, hisNegotiation, hisKX, hisEN);
            if (negotiates) {
                sendResponse(head, myNegotiation, myKeyExchanges, myEncryptions);
                if (receiveProtocolVersion(head, hisSession)) {
                    sendProtocolVersion(head, mySession);
                    if (hisSession != highestSessionVersion && !keepAlivesOff)
                        sendCapability(head, keepAliveWordSent);
                }
            }
        }

        if (negotiates) {
            verifyNegotiationVersion(hisNegotiation);
            uint8_t negotiation = physical->negotiationVersion();
            if (negotiation > hisNegotiation)
                negotiation = static_cast<uint8_t>(hisNegotiation);
            uint8_t session = static_cast<uint8_t>(mySession < hisSession ? mySession : hisSession);
            head->write(demarcationLine, sizeof demarcationLine - 1);
            head->flush();
            dv_bool_t expectKeepAlives = 0;
            if (!keepAlivesOff)
                receiveCapabilities(head, expectKeepAlives);
            waitfor(head, demarcationLine, -1);
            physical->storeNegotiation(session, negotiation, expectKeepAlives);
        } else {
            physical->storeNegotiation(0, physical->negotiationVersion(), 0);
            hisKX = F::NO_KEY;
            hisEN = F::CLEARTEXT;
            properties = "Fallback,";
            dv_bool_t clearAllowed = (myEncryptions & F::CLEARTEXT) != 0;
            if (clearAllowed)
                CI_ExWarning(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                             CI_String("Peer ") + peerText(physical) +
                                 " did not negotiate: the connection carries clear text")
                    .log(CI_Exception_::QUIET_Level);
            if (initiator) {
                physical->close();
                head->clearInputBuffer();
                head->clearOutputBuffer();
                if (clearAllowed)
                    physical->open();
            }
        }

        CI_FlowKeySetup_::setupEncryption(initiator, head, physical, myKeyExchanges, myEncryptions,
                                          static_cast<F::KeyExchange>(hisKX),
                                          static_cast<F::Encryption>(hisEN), properties);

        head->setDeadman(*keptDeadman);
    } catch (CI_ExError& e) {
        e.chain(CI_EFLOWID, head->asString(CI_String()));
        e.chain(CI_EWHILE, CI_String("negotiateCrypto"));
        physical->close();
        e.throwThis();
    }
    if (properties.length() > 0 && properties.data()[properties.length() - 1] == ',')
        properties = properties(0, properties.length() - 1);
    return properties;
}

}  // namespace CI_FlowNegotiate_

namespace {

using namespace CI_FlowNegotiate_;

void floorSizes(size_t& readSize, size_t& ungetRoom, size_t& writeSize)
{
    if (ungetRoom < lookAhead)
        ungetRoom = lookAhead;
    if (readSize < smallestBuffer)
        readSize = smallestBuffer;
    if (writeSize != SIZE_MAX && writeSize < smallestBuffer)
        writeSize = smallestBuffer;
}

// Every read, write and wait to the standard output, directly above the
// physical flow so that it shows what travels on the wire.
void insertTraceLogger(CI_FlowBufferedHead_U* head)
{
    if (!trace_connection_flows)
        return;
    CI_FlowLogger_U* logger = CI_Flow_U::create<CI_FlowLogger_U>(
        static_cast<CI_FlowLogger_U::Which>(CI_FlowLogger_U::READS | CI_FlowLogger_U::WRITES |
                                            CI_FlowLogger_U::WAITS),
        std::cout);
    try {
        if (!logger->insertAbove(head, CI_Flow_U::PHYSICAL))
            delete logger;
    } catch (...) {
        delete logger;
        throw;
    }
}

void offered(dv_bool_t configured, CI_FlowEncryptor_IF::KeyExchange configuredKX,
             CI_FlowEncryptor_IF::Encryption configuredEN,
             CI_FlowEncryptor_IF::KeyExchange forbiddenKX,
             CI_FlowEncryptor_IF::Encryption forbiddenEN, CI_FlowEncryptor_IF::KeyExchange& kx,
             CI_FlowEncryptor_IF::Encryption& en)
{
    using F = CI_FlowEncryptor_IF;
    kx = configured ? configuredKX : F::KNOWN_KEYEXCHANGES;
    en = configured ? configuredEN : F::KNOWN_ENCRYPTIONS;
    kx &= static_cast<int>(~static_cast<uint32_t>(forbiddenKX));
    en &= static_cast<int>(~static_cast<uint32_t>(forbiddenEN));
}

}  // namespace

CI_FlowBufferedHead_U* CI_Flow_U::connectToServer(CI_FlowPhysical_U* physical, unsigned int flags,
                                                  size_t readSize, size_t ungetRoom,
                                                  size_t writeSize,
                                                  CI_FlowEncryptor_IF::Encryption forbiddenEncryptions,
                                                  CI_FlowEncryptor_IF::KeyExchange forbiddenKeyExchanges)
{
    using F = CI_FlowEncryptor_IF;
    CI_String properties("Non-negotiated");
    floorSizes(readSize, ungetRoom, writeSize);
    CI_FlowBufferedHead_U* head = nullptr;
    try {
        head = CI_Flow_U::create<CI_FlowBufferedHead_U>(readSize, ungetRoom, writeSize);
        head->name(CI_String("Client Buffered Head"));
        physical->insertBelow(head, NONE);
    } catch (CI_ExError& e) {
        if (head == nullptr || head->find(PHYSICAL) != physical)
            physical->deleteThis();
        delete head;
        e.chain(CI_EWHILE, CI_String("connectToServer, flow setup"));
        e.throwThis();
    }
    try {
        insertTraceLogger(head);
        if (!physical->isOpen())
            physical->open();
        if (!(flags & NO_NEGOTIATION)) {
            F::KeyExchange kx;
            F::Encryption en;
            offered(flags & CONFIGURED_PROTOCOLS, F::outKeyExchanges, F::outEncryptions,
                    forbiddenKeyExchanges, forbiddenEncryptions, kx, en);
            properties = negotiateCrypto(1, head, physical, kx, en);
            physical->completeNegotiation();
        }
        CI_ExNotice(CI_EOUTCONNEST, properties).log(CI_Exception_::QUIET_Level);
        head->connectionProperties(properties);
    } catch (...) {
        delete head;
        throw;
    }
    return head;
}

CI_FlowBufferedHead_U* CI_Flow_U::awaitClient(CI_FlowPhysical_U* listening, unsigned int flags,
                                              size_t readSize, size_t ungetRoom, size_t writeSize,
                                              CI_FlowEncryptor_IF::Encryption forbiddenEncryptions,
                                              CI_FlowEncryptor_IF::KeyExchange forbiddenKeyExchanges)
{
    using F = CI_FlowEncryptor_IF;
    floorSizes(readSize, ungetRoom, writeSize);
    for (;;) {
        CI_String properties("Non-negotiated");
        CI_FlowBufferedHead_U* head =
            CI_Flow_U::create<CI_FlowBufferedHead_U>(readSize, ungetRoom, writeSize);
        try {
            head->name(CI_String("Acceptor Buffered Head"));
            if (!listening->isOpen())
                listening->open();
            CI_FlowPhysical_U* conn = listening->awaitConnection();
            try {
                conn->insertBelow(head, NONE);
            } catch (...) {
                conn->deleteThis();
                throw;
            }
            conn->name(CI_String("Accepted physical flow"));
            insertTraceLogger(head);
            if (!(flags & NO_NEGOTIATION)) {
                F::KeyExchange kx;
                F::Encryption en;
                offered(flags & CONFIGURED_PROTOCOLS, F::inKeyExchanges, F::inEncryptions,
                        forbiddenKeyExchanges, forbiddenEncryptions, kx, en);
                try {
                    properties = negotiateCrypto(0, head, conn, kx, en);
                } catch (CI_ExError const& e) {
                    if (flags & RAISE_NEGOTIATION)
                        throw;
                    CI_ExNotice n(e);
                    n.chain(CI_EFLOWID, listening->asString(CI_String()));
                    n.chain(CI_EWHILE, CI_String("awaitClient"));
                    n.log(CI_Exception_::QUIET_Level);
                    delete head;
                    continue;
                }
                conn->completeNegotiation();
            }
            CI_ExNotice(CI_EINCONNEST, properties).log(CI_Exception_::QUIET_Level);
            head->connectionProperties(properties);
            return head;
        } catch (...) {
            delete head;
            throw;
        }
    }
}
