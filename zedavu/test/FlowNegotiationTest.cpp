// Negotiated flows in one process: the bytes of the text exchange, its
// readers, the choice of protection, the key exchanges, the authenticated
// records of the encryptor, and negotiated stacks over loopback.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FlowAES_CBC_U.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowEncryptor_IF.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "CI_RedString_U.h"
#include "dv_si_bignum.h"
#include "dv_si_error.h"
#include "flow_test_support.h"
#include "negotiation_test_support.h"
#include "net/CI_FlowKeySetup_.h"
#include "net/CI_FlowNegotiate_.h"
#include "net/CI_SiteConstants.h"

using flowtest::argOf;
using flowtest::codes;
using flowtest::lastWhile;
using flowtest::str;
using negtest::F;
using negtest::letters;
using negtest::Offer;
using negtest::Scripted;
namespace N = CI_FlowNegotiate_;
namespace K = CI_FlowKeySetup_;

namespace {

std::string const request = "OPTIONS * HTTP/1.1\r\nHost:\r\nx-DORVIK-protocol-info: ";
std::string const response =
    "HTTP/1.1 200 OK\r\nDate: Fri, 05 Mar 2004 22:07:44 GMT\r\nContent-Length: 0\r\n"
    "x-DORVIK-protocol-info: ";
std::string const versionHeader = "x-DORVIK-protocol-version-string: ";
std::string const capabilities = "x-DORVIK-protocol-capabilities-string: ";
std::string const demarcation = "x-DORVIK-protocol-demarcation-string: \n";

std::string be32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 3; i >= 0; --i, v >>= 8)
        s[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
    return s;
}

// The word form of a small number: one 16-bit word, high byte first, then
// zero words up to words.
std::string wordForm(uint16_t low, size_t words)
{
    std::string s(2 * words, '\0');
    s[0] = static_cast<char>(low >> 8);
    s[1] = static_cast<char>(low & 0xFF);
    return s;
}

// The word form of the group prime plus delta (delta -1 or 0).
std::string primeWordForm(int delta)
{
    si_bignum_t const& p = K::DHprime();
    std::string s;
    bool borrow = delta < 0;
    for (si_int32_t i = 0; i < p.nDigits; ++i) {
        uint16_t d = p.value[i];
        if (borrow) {
            borrow = d == 0;
            --d;
        }
        s += static_cast<char>(d >> 8);
        s += static_cast<char>(d & 0xFF);
    }
    return s;
}

}  // namespace

// ---- the text exchange ------------------------------------------------------

TEST(NegotiationWire, RequestResponseAndHeaders)
{
    struct Case {
        char const* what;
        void (*send)(CI_FlowBufferedHead_U*);
        std::string bytes;
    } const cases[] = {
        {"request, clear text",
         [](CI_FlowBufferedHead_U* h) { N::sendRequest(h, 1, F::NO_KEY, F::CLEARTEXT); },
         request + "01 80000000 40000000\r\n\r\n"},
        {"request, all kinds",
         [](CI_FlowBufferedHead_U* h) {
             N::sendRequest(h, 1, F::KNOWN_KEYEXCHANGES, F::KNOWN_ENCRYPTIONS);
         },
         request + "01 81500000 41400000\r\n\r\n"},
        {"response",
         [](CI_FlowBufferedHead_U* h) { N::sendResponse(h, 1, F::NO_KEY, F::CLEARTEXT); },
         response + "01 80000000 40000000\r\n\r\n"},
        {"version", [](CI_FlowBufferedHead_U* h) { N::sendProtocolVersion(h, 2); },
         versionHeader + "02\r\n"},
        {"capability", [](CI_FlowBufferedHead_U* h) { N::sendCapability(h, N::keepAliveWordSent); },
         capabilities + "expectskeepalives\r\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        c.send(s.head);
        ASSERT_EQ(s.wire->writes.size(), 1u);
        EXPECT_EQ(s.wire->output, c.bytes);
    }
    EXPECT_EQ(request.size() + 24, 75u);
    EXPECT_EQ(response.size() + 24, 121u);
    EXPECT_EQ(std::string(N::demarcationLine), demarcation);
    EXPECT_EQ(demarcation.size(), 39u);
}

TEST(NegotiationWire, RequestAndResponseReaders)
{
    std::string const info = "01 81500000 41400000\r\n\r\n";
    struct Case {
        char const* what;
        bool isResponse;
        std::string input;
        bool ok;
        unsigned version;
        uint32_t kx, en;
        std::string left;  // unread afterwards
    } const cases[] = {
        {"request", false, request + info + "rest", true, 1, F::KNOWN_KEYEXCHANGES,
         F::KNOWN_ENCRYPTIONS, "rest"},
        {"CONNECT prelude dropped", false,
         "CONNECT host:1 HTTP/1.1\r\nHost: host\r\nX-A: b\r\n\r\n" + request + info + "rest", true, 1,
         F::KNOWN_KEYEXCHANGES, F::KNOWN_ENCRYPTIONS, "rest"},
        {"plain application bytes", false, "GET / HTTP/1.0\r\n\r\n", false, 0, 0, 0,
         "GET / HTTP/1.0\r\n\r\n"},
        {"blanks before the numbers", false, request + "2   1  \t 4            \r\n..", true, 2, 1, 4,
         ".."},
        {"only two numbers", false, request + "01 80000000 zzzzzzzz\r\n\r\n.", false, 0, 0, 0, "."},
        {"cut short", false, request + "01 80", false, 0, 0, 0, ""},
        {"response", true, response + info, true, 1, F::KNOWN_KEYEXCHANGES, F::KNOWN_ENCRYPTIONS, ""},
        {"response version 2", true, response + "02 80000000 40000000\r\n\r\n", true, 2,
         F::NO_KEY, F::CLEARTEXT, ""},
        {"request where a response belongs", true, request + info, false, 0, 0, 0, request + info},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s(c.input);
        unsigned v = 0;
        uint32_t kx = 0, en = 0;
        dv_bool_t ok = c.isResponse ? N::receiveResponse(s.head, v, kx, en)
                                    : N::receiveRequest(s.head, v, kx, en);
        EXPECT_EQ(ok != 0, c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.version);
            EXPECT_EQ(kx, c.kx);
            EXPECT_EQ(en, c.en);
        }
        if (!c.left.empty()) {
            EXPECT_EQ(negtest::readExactly(s.head, c.left.size()), c.left);
        }
    }
}

TEST(NegotiationWire, VersionCapabilitiesAndDemarcation)
{
    struct Case {
        char const* what;
        std::string input;
        bool ok;
        unsigned version;
    } const versions[] = {
        {"version 2", versionHeader + "02\r\nx", true, 2},
        {"no version header", demarcation, true, 0},
        {"bad digits", versionHeader + "zz\r\nx", false, 0},
    };
    for (auto const& c : versions) {
        SCOPED_TRACE(c.what);
        Scripted s(c.input);
        unsigned v = 99;
        EXPECT_EQ(N::receiveProtocolVersion(s.head, v) != 0, c.ok);
        EXPECT_EQ(v, c.version);
    }
    {
        // Without a header the input stays for the next reader.
        Scripted s(demarcation);
        unsigned v = 0;
        N::receiveProtocolVersion(s.head, v);
        EXPECT_TRUE(N::waitfor(s.head, N::demarcationLine, -1));
    }
    struct Cap {
        char const* what;
        std::string input;
        bool flag;
    } const caps[] = {
        {"the word this end sends is not the one it knows", capabilities + "expectskeepalives\r\n",
         false},
        {"the known word among others", capabilities + "foo\texpectkeepalives bar\r\n", true},
        {"no header", demarcation, false},
    };
    for (auto const& c : caps) {
        SCOPED_TRACE(c.what);
        Scripted s(c.input);
        dv_bool_t flag = 1;
        N::receiveCapabilities(s.head, flag);
        EXPECT_EQ(flag != 0, c.flag);
    }
    {
        // Lines before the demarcation are skipped; a line count stops it.
        Scripted s("junk\r\n" + capabilities + "x\r\n" + demarcation + "after");
        EXPECT_TRUE(N::waitfor(s.head, N::demarcationLine, -1));
        EXPECT_EQ(negtest::readExactly(s.head, 5), "after");
        Scripted t("a\nb\nc\n" + demarcation);
        EXPECT_FALSE(N::waitfor(t.head, N::demarcationLine, 2));
    }
    CI_ExError e = flowtest::raised<CI_ExError>([] { N::verifyNegotiationVersion(2); });
    EXPECT_EQ(e.getCode(), CI_EBADNEGVER);
    EXPECT_EQ(str(e.getArg(1)), "2");
    EXPECT_NE(str(e.asString(1000)).find("This implementation does not support peer negotiation version 2"),
              std::string::npos);
    N::verifyNegotiationVersion(1);
}

TEST(NegotiationWire, SkippedLineLongerThanTheLimit)
{
    Scripted s(std::string(1048576, 'x') + "\n" + demarcation);
    CI_ExError e = flowtest::raised<CI_ExError>([&] { N::waitfor(s.head, N::demarcationLine, -1); });
    EXPECT_EQ(e.getCode(), CI_ERSLTTOOBIG);
}

// ---- the choice -------------------------------------------------------------

TEST(EncryptionChoice, KindsAndOrder)
{
    EXPECT_EQ(F::best(F::KNOWN_ENCRYPTIONS), F::AES_CBC_MD5);
    EXPECT_EQ(F::best(F::KNOWN_KEYEXCHANGES), F::DH_SITE_SECRET);
    EXPECT_EQ(F::best(F::NULL_ENCRYPTION), F::NULL_ENCRYPTION);
    EXPECT_EQ(F::LSb(0x41400000u), 0x00400000u);
    EXPECT_TRUE(F::noWeaker(F::DH_SITE_SECRET, F::DH));
    EXPECT_TRUE(F::noWeaker(F::DH, F::DH));
    EXPECT_FALSE(F::noWeaker(F::NO_KEY, F::DH));
}

TEST(EncryptionChoice, OutcomesWithoutKeyExchange)
{
    struct Case {
        char const* what;
        uint32_t myKX, myEN, hisKX, hisEN;
        std::string properties;
        dv_err_t code;  // 0: clear text chosen
        std::string arg1, arg2;
    } const cases[] = {
        {"peer offers clear text only", F::KNOWN_KEYEXCHANGES, F::KNOWN_ENCRYPTIONS, F::NO_KEY,
         F::CLEARTEXT, "NO_KEY,AES_CBC_MD5|AES_CBC|CLEARTEXT,", 0, "", ""},
        {"both could encrypt but only clear text has a key", F::NO_KEY | F::DH,
         F::AES_CBC | F::CLEARTEXT, F::NO_KEY, F::AES_CBC | F::CLEARTEXT, "NO_KEY,AES_CBC|CLEARTEXT,",
         0, "", ""},
        {"no common encryption", F::KNOWN_KEYEXCHANGES, F::AES_CBC, F::NO_KEY, F::CLEARTEXT,
         "NO_KEY,AES_CBC,", CI_ENOCOMCRYPT, "AES_CBC", "CLEARTEXT"},
        {"no common key exchange", F::DH, F::AES_CBC_MD5, F::SITE_SECRET, F::AES_CBC_MD5,
         "NONE,AES_CBC_MD5,", CI_ENOCOMKEY, "DH", "SITE_SECRET"},
        {"no key for an encryptor", F::NO_KEY, F::AES_CBC_MD5, F::NO_KEY, F::AES_CBC_MD5,
         "NO_KEY,AES_CBC_MD5,", CI_EPROTO, "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s;
        CI_String properties;
        auto run = [&] {
            K::setupEncryption(1, s.head, nullptr, static_cast<F::KeyExchange>(c.myKX),
                               static_cast<F::Encryption>(c.myEN), static_cast<F::KeyExchange>(c.hisKX),
                               static_cast<F::Encryption>(c.hisEN), properties);
        };
        if (c.code == 0) {
            run();
            EXPECT_EQ(s.head->find(CI_Flow_U::BLOCK), nullptr);
        } else {
            CI_ExError e = flowtest::raised<CI_ExError>(run);
            EXPECT_EQ(e.getCode(), c.code);
            if (!c.arg1.empty()) {
                EXPECT_EQ(str(e.getArg(1)), c.arg1);
                EXPECT_EQ(str(e.getArg(2)), c.arg2);
            }
        }
        EXPECT_EQ(str(properties), c.properties);
        EXPECT_TRUE(s.wire->output.empty());
    }
    CI_ExError e(CI_ENOCOMCRYPT, CI_String("AES_CBC"), CI_String("CLEARTEXT"));
    EXPECT_EQ(str(e.substitute(dv_si_strerror(CI_ENOCOMCRYPT))),
              "Can't agree on a cryptographic protocol.\nI have: AES_CBC\nHe has: CLEARTEXT");
}

// ---- the key exchanges ------------------------------------------------------

TEST(KeyExchange, ShareReaderRefusals)
{
    size_t const words = static_cast<size_t>(K::DHprime().nDigits);
    struct Case {
        char const* what;
        std::string input;
        char const* operation;  // null: accepted
        size_t consumed;
    } const cases[] = {
        {"longer than the longest share", be32(102401) + std::string(64, '\1'), "DHExchange", 4},
        {"top bit set", be32(0x80000002u) + "xx", "DHExchange", 4},
        {"odd length", be32(3) + "abc", "DHExchange", 4},
        {"empty", be32(0), "DHExchange", 4},
        {"zero", be32(2 * static_cast<uint32_t>(words)) + wordForm(0, words), "Diffie-Hellman key exchange",
         4 + 2 * words},
        {"one", be32(2) + wordForm(1, 1), "Diffie-Hellman key exchange", 6},
        {"p - 1", be32(2 * static_cast<uint32_t>(words)) + primeWordForm(-1),
         "Diffie-Hellman key exchange", 4 + 2 * words},
        {"p", be32(2 * static_cast<uint32_t>(words)) + primeWordForm(0), "Diffie-Hellman key exchange",
         4 + 2 * words},
        {"two", be32(4) + wordForm(2, 2), nullptr, 8},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted s(c.input);
        si_bignum_t y;
        std::memset(&y, 0, sizeof y);
        if (c.operation == nullptr) {
            K::readShare(s.head, y);
            EXPECT_EQ(y.nDigits, 1);
            EXPECT_EQ(y.value[0], 2);
        } else {
            CI_ExErrorCI_EPROTO e = flowtest::raised<CI_ExErrorCI_EPROTO>([&] { K::readShare(s.head, y); });
            EXPECT_EQ(lastWhile(e), c.operation);
        }
        dv_si_bignum_destroy(&y);
        EXPECT_EQ(s.wire->at, c.consumed);
    }
}

TEST(KeyExchange, DiffieHellmanBothEndsAgree)
{
    // Two heads joined by a loopback pair, each end in its own thread.
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    flowtest::Pair pair;
    flowtest::connectPair(acceptor, "127.0.0.1", pair);
    CI_FlowBufferedHead_U* heads[2];
    for (int i = 0; i < 2; ++i) {
        heads[i] = CI_Flow_U::create<CI_FlowBufferedHead_U>(256, 97, SIZE_MAX);
        CI_Flow_U* tcp = CI_Flow_U::remove(pair.end[i].head, CI_Flow_U::PHYSICAL);
        tcp->insertBelow(heads[i], CI_Flow_U::NONE);
    }
    CI_RedString_U secrets[2];
    std::thread other([&] { secrets[1] = K::DHExchange(heads[1], 136); });
    secrets[0] = K::DHExchange(heads[0], 136);
    other.join();
    EXPECT_GE(secrets[0].length(), 250u);
    EXPECT_LE(secrets[0].length(), 256u);
    EXPECT_TRUE(secrets[0] == secrets[1]);
    // Nothing beyond the shares was taken or is left.
    for (auto* h : heads)
        EXPECT_FALSE(h->readableNow(CI_Time::startOfTime()));
    delete heads[0];
    delete heads[1];
}

TEST(KeyExchange, ClockKeyBaseIs41Bytes)
{
    std::string theirs = "\x01\x02\x03\x04\x05\x06\x07\x08";
    for (dv_bool_t initiator : {1, 0}) {
        SCOPED_TRACE(initiator ? "initiator" : "acceptor");
        Scripted s(theirs);
        CI_RedString_U base = K::SitePlusTimeExchange(initiator, s.head);
        ASSERT_EQ(base.length(), 41u);
        std::string b(base.data(), base.length());
        EXPECT_EQ(b.substr(0, 25), std::string(CI_SiteConstants::CLOCK_FILLER, 25));
        ASSERT_EQ(s.wire->output.size(), 8u);
        EXPECT_EQ(b.substr(initiator ? 25 : 33, 8), s.wire->output);
        EXPECT_EQ(b.substr(initiator ? 33 : 25, 8), theirs);
        EXPECT_EQ(s.wire->at, 8u);
    }
}

// ---- the encryptor's records ------------------------------------------------

namespace {

unsigned char const keyA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
unsigned char const keyB[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// An encryptor stack over a wire: writer (A to B) or reader (B from A).
struct Crypt {
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    negtest::Wire* wire = new negtest::Wire();
    explicit Crypt(bool writer)
    {
        wire->insertBelow(head, CI_Flow_U::NONE);
        CI_FlowAES_CBC_U* aes =
            writer ? CI_Flow_U::create<CI_FlowAES_CBC_U>(keyB, 16, keyA, 16, nullptr, nullptr)
                   : CI_Flow_U::create<CI_FlowAES_CBC_U>(keyA, 16, keyB, 16, nullptr, nullptr);
        aes->insertAbove(head, CI_Flow_U::PHYSICAL);
    }
    ~Crypt() { delete head; }
};

// The records of messages written one by one.
std::vector<std::string> recordsOf(std::vector<std::string> const& messages)
{
    Crypt w(true);
    for (auto const& m : messages)
        w.head->write(m.data(), m.size());
    return w.wire->writes;
}

// Reads everything a reader gets from input: the data and how it ended.
std::string readAll(std::string const& input, std::vector<dv_err_t>& failure, std::string& reason)
{
    Crypt r(false);
    r.wire->input = input;
    std::string got;
    char buf[4096];
    try {
        for (;;)
            got.append(buf, r.head->read(buf, sizeof buf));
    } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
        failure = codes(e);
    } catch (CI_ExErrorCI_EPROTO const& e) {
        failure = codes(e);
        reason = argOf(e, CI_EGENERIC);
        // Later reads are refused too, and give nothing.
        try {
            r.head->read(buf, sizeof buf);
            reason += " (then read)";
        } catch (CI_ExErrorCI_EPROTO const&) {
        }
    }
    return got;
}

}  // namespace

TEST(EncryptorRecords, LayoutAndChaining)
{
    std::vector<std::string> records = recordsOf({letters(100, 1), std::string(32, 'Q')});
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size(), 16u + 112u + 16u);
    ASSERT_EQ(records[1].size(), 16u + 32u + 16u);
    // Two equal blocks in a row encrypt differently.
    EXPECT_NE(records[1].substr(16, 16), records[1].substr(32, 16));
    // The same message again is a different record.
    std::vector<std::string> twice = recordsOf({"same", "same"});
    EXPECT_NE(twice[0], twice[1]);
}

TEST(EncryptorRecords, RoundTripInAnyPieces)
{
    std::mt19937 gen(5);
    std::string data(200000, '\0');
    for (auto& c : data)
        c = static_cast<char>(gen());
    Crypt w(true);
    for (size_t at = 0; at < data.size();) {
        size_t n = std::min<size_t>(gen() % 5000 + 1, data.size() - at);
        w.head->write(data.data() + at, n);
        at += n;
    }
    for (size_t piece : {size_t(1), size_t(7), size_t(4096), SIZE_MAX}) {
        SCOPED_TRACE(piece);
        Crypt r(false);
        r.wire->input = w.wire->output;
        r.wire->perRead = piece;
        std::string back;
        char buf[1000];
        try {
        while (back.size() < data.size())
            back.append(buf, r.head->read(buf, sizeof buf));
        } catch (CI_Exception const& e) { ADD_FAILURE() << str(e.asString(10000)); }
        EXPECT_TRUE(back == data);
    }
}

TEST(EncryptorRecords, TamperedStreamsAreRefused)
{
    std::vector<std::string> messages;
    for (unsigned i = 0; i < 5; ++i)
        messages.push_back(letters(100, 10 + i));
    std::vector<std::string> rec = recordsOf(messages);
    auto join = [](std::vector<std::string> const& v) {
        std::string s;
        for (auto const& r : v)
            s += r;
        return s;
    };
    auto flip = [](std::string r, size_t at) {
        r[at] = static_cast<char>(r[at] ^ 0x04);
        return r;
    };
    std::string prefix = messages[0] + messages[1];
    struct Case {
        char const* what;
        std::vector<std::string> stream;
        std::string delivered;
    } const cases[] = {
        {"a bit of a data block", {rec[0], rec[1], flip(rec[2], 40), rec[3]}, prefix},
        {"a bit of the header", {rec[0], rec[1], flip(rec[2], 3), rec[3]}, prefix},
        {"a bit of the tag", {rec[0], rec[1], flip(rec[2], rec[2].size() - 1), rec[3]}, prefix},
        {"a record dropped", {rec[0], rec[1], rec[3], rec[4]}, prefix},
        {"a record twice", {rec[0], rec[1], rec[1], rec[2]}, prefix},
        {"two records swapped", {rec[0], rec[1], rec[3], rec[2]}, prefix},
        {"a record cut short", {rec[0], rec[1], rec[2].substr(0, 72)}, prefix},
        {"16 bytes inserted", {rec[0], rec[1], std::string(16, 'Z'), rec[2]}, prefix},
        {"the first record again", {rec[0], rec[1], rec[0]}, prefix},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<dv_err_t> failure;
        std::string reason;
        std::string got = readAll(join(c.stream), failure, reason);
        EXPECT_EQ(got, c.delivered);
        ASSERT_FALSE(failure.empty());
        EXPECT_EQ(failure[0], CI_EPROTO);
        EXPECT_EQ(reason, "message authentication failed");
    }
    // A stream that ends between records ends as a closed flow.
    std::vector<dv_err_t> failure;
    std::string reason;
    EXPECT_EQ(readAll(join({rec[0], rec[1]}), failure, reason), prefix);
    ASSERT_FALSE(failure.empty());
    EXPECT_EQ(failure[0], CI_EFLOWCLOSED);
}

TEST(EncryptorRecords, RecordStillArrivingIsKept)
{
    std::vector<std::string> rec = recordsOf({letters(100, 3)});
    Crypt r(false);
    r.wire->ended = false;
    r.wire->input = rec[0].substr(0, 50);
    char buf[256];
    EXPECT_FALSE(r.head->readableNow(CI_Time::startOfTime()));
    r.wire->input = rec[0];
    EXPECT_TRUE(r.head->readableNow(CI_Time::startOfTime()));
    EXPECT_EQ(r.head->read(buf, sizeof buf), 100u);
}

TEST(EncryptorRecords, KeysFromTheKeyBase)
{
    CI_FlowAES_CBC_U aes;
    EXPECT_EQ(aes.getMinKX(), F::DH);
    EXPECT_EQ(aes.getKeyBits(), 136u);
    EXPECT_EQ(str(aes.className()), "CI_FlowAES_CBC_U");
    CI_ExErrorCI_EPROTO e = flowtest::raised<CI_ExErrorCI_EPROTO>(
        [&] { aes.initializeKeys(F::AES_CBC, 1, CI_RedString_U(std::string(16, 'k').c_str(), 16)); });
    EXPECT_EQ(lastWhile(e), "initializeKeys");
    EXPECT_EQ(aes.characteristics() & CI_Flow_U::ENCRYPTOR, 0u);

    // An initiator and an acceptor over one key base read each other.
    CI_RedString_U base(std::string(17, 'k').c_str(), 17);
    CI_FlowHead_U* heads[2];
    negtest::Wire* wires[2];
    for (int i = 0; i < 2; ++i) {
        heads[i] = CI_Flow_U::create<CI_FlowHead_U>();
        wires[i] = new negtest::Wire();
        wires[i]->insertBelow(heads[i], CI_Flow_U::NONE);
        CI_FlowAES_CBC_U* f = CI_Flow_U::create<CI_FlowAES_CBC_U>();
        f->initializeKeys(F::AES_CBC_MD5, i == 0, base);
        f->insertAbove(heads[i], CI_Flow_U::PHYSICAL);
    }
    heads[0]->write("to the acceptor", 15);
    heads[1]->write("to the initiator", 16);
    wires[1]->input = wires[0]->output;
    wires[0]->input = wires[1]->output;
    char buf[64];
    EXPECT_EQ(std::string(buf, heads[1]->read(buf, sizeof buf)), "to the acceptor");
    EXPECT_EQ(std::string(buf, heads[0]->read(buf, sizeof buf)), "to the initiator");
    // Each direction has its own keys: a side never reads its own records.
    wires[0]->input = wires[0]->output;
    wires[0]->at = 0;
    delete heads[1];
    std::vector<dv_err_t> failure;
    try {
        heads[0]->read(buf, sizeof buf);
    } catch (CI_ExErrorCI_EPROTO const& err) {
        failure = codes(err);
    }
    EXPECT_FALSE(failure.empty());
    delete heads[0];
}

// ---- negotiated stacks over loopback ----------------------------------------

TEST(NegotiatedStacks, InProcessChoices)
{
    struct Case {
        char const* what;
        Offer initiator, acceptor;
        std::string properties;  // both ends
        std::string encryptor;
    } const cases[] = {
        {"clear text", {F::NO_KEY, F::CLEARTEXT}, {F::NO_KEY, F::CLEARTEXT}, "NO_KEY,CLEARTEXT", "none"},
        {"plain Diffie-Hellman with AES_CBC",
         {F::NO_KEY | F::DH, F::AES_CBC | F::CLEARTEXT},
         {F::DH, F::AES_CBC | F::CLEARTEXT},
         "",
         "DH:AES_CBC"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        negtest::End ends[2];
        flowtest::loggedSinceLastCall();
        negtest::negotiatePair(ends, "127.0.0.1", c.initiator, c.acceptor);
        std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
        for (auto& end : ends) {
            ASSERT_TRUE(end.failure.empty()) << end.failureText;
            EXPECT_EQ(end.encryptor, c.encryptor);
        }
        if (!c.properties.empty()) {
            EXPECT_EQ(ends[0].properties, c.properties);
            EXPECT_EQ(ends[1].properties, c.properties);
        } else {
            EXPECT_EQ(ends[0].properties, "DH,AES_CBC|CLEARTEXT");
            EXPECT_EQ(ends[1].properties, "DH,AES_CBC|CLEARTEXT");
            EXPECT_NE(log.find("Key exchange DH with 127.0.0.1:"), std::string::npos) << log;
        }
        EXPECT_NE(log.find("Outgoing connection established, properties " + ends[0].properties),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Incoming connection established, properties " + ends[1].properties),
                  std::string::npos)
            << log;
        std::string hello = letters(5000, 9);
        ends[0].head->write(hello.data(), hello.size());
        ends[0].head->flush();
        EXPECT_EQ(negtest::readExactly(ends[1].head.get(), hello.size()), hello);
        EXPECT_EQ(ends[0].head->sessionVersion(), 2);
        EXPECT_EQ(ends[1].head->sessionVersion(), 2);
    }
}

TEST(NegotiatedStacks, NoNegotiationAndFloors)
{
    std::unique_ptr<CI_FlowTCP_U> listener(negtest::listening("127.0.0.1"));
    unsigned short port = listener->getLocalAddress().getPort();
    negtest::End ends[2];
    std::thread client([&] {
        CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(CI_String("127.0.0.1"), port, 0,
                                                            CI_FlowSocket_U::NONE, 0);
        ends[0].take(CI_Flow_U::connectToServer(tcp, CI_Flow_U::NO_NEGOTIATION, 100, 10, 100,
                                                F::NULL_ENCRYPTION, F::NULL_KEYEXCHANGE));
    });
    ends[1].take(CI_Flow_U::awaitClient(listener.get(), CI_Flow_U::NO_NEGOTIATION, 100, 10, 100,
                                        F::NULL_ENCRYPTION, F::NULL_KEYEXCHANGE));
    client.join();
    for (auto& end : ends) {
        EXPECT_EQ(end.properties, "Non-negotiated");
        EXPECT_EQ(end.head->minUnget(), 97u);
        std::string info = str(end.head->info(CI_String()));
        EXPECT_EQ(info.find("Read buffer, 0 bytes available of 353"), 0u) << info;
        EXPECT_NE(info.find("Write buffer, 0 bytes written of 256"), std::string::npos) << info;
        EXPECT_EQ(end.head->sessionVersion(), 0);
    }
    // Not a byte was exchanged.
    EXPECT_FALSE(ends[1].head->readableNow(CI_Time::startOfTime()));
    EXPECT_EQ(str(ends[0].head->name()), "Client Buffered Head");
    EXPECT_EQ(str(ends[1].head->name()), "Acceptor Buffered Head");
    EXPECT_EQ(str(ends[1].head->find(CI_Flow_U::PHYSICAL)->name()), "Accepted physical flow");
}

TEST(NegotiatedStacks, AcceptorDropsFailedNegotiationsUnlessAsked)
{
    std::unique_ptr<CI_FlowTCP_U> listener(negtest::listening("127.0.0.1"));
    unsigned short port = listener->getLocalAddress().getPort();
    std::string const badVersion =
        request + "02 80000000 40000000\r\n\r\n" + versionHeader + "02\r\n" + demarcation;
    // A raw client that sends a request of version 2, then a good initiator.
    auto rawClient = [port](std::string bytes) {
        flowtest::Stack s = flowtest::connectTo("127.0.0.1", port);
        s.head->write(bytes.data(), bytes.size());
        char buf[512];
        try {
            while (s.head->read(buf, sizeof buf) > 0) {
            }
        } catch (CI_Exception const&) {
        }
        s.reset();
    };
    Offer clear{F::NO_KEY, F::CLEARTEXT};
    {
        negtest::End ends[2];
        std::thread bad(rawClient, badVersion);
        flowtest::loggedSinceLastCall();
        std::thread good;
        std::thread acceptor([&] { negtest::acceptEnd(ends[1], listener.get(), clear, 0); });
        bad.join();
        good = std::thread([&] { negtest::connectEnd(ends[0], "127.0.0.1", port, clear); });
        acceptor.join();
        good.join();
        ASSERT_TRUE(ends[1].failure.empty()) << ends[1].failureText;
        EXPECT_EQ(ends[1].properties, "NO_KEY,CLEARTEXT");
        std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
        EXPECT_NE(log.find("This implementation does not support peer negotiation version 2"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("While executing function \"awaitClient\""), std::string::npos) << log;
    }
    {
        negtest::End end;
        std::thread bad(rawClient, badVersion);
        negtest::acceptEnd(end, listener.get(), clear, CI_Flow_U::RAISE_NEGOTIATION);
        bad.join();
        ASSERT_FALSE(end.failure.empty());
        EXPECT_EQ(end.failure[0], CI_EBADNEGVER);
        EXPECT_NE(end.failureText.find("While executing function \"negotiateCrypto\""), std::string::npos);
    }
}

TEST(NegotiatedStacks, StartUpWarnsThatTracingIsOn)
{
    // In a child: the start-up registers the TCP flows' shutdown, which this
    // process's own flows must not meet at its exit.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("DV_TRACE_CONNECTION_FLOWS", "yes", 1);
        flowtest::loggedSinceLastCall();
        dv_err_t rc = CI_Flow_U::initialize_();
        std::string log = flowtest::unfolded(flowtest::loggedSinceLastCall());
        bool warned = log.find("CI-W-EGENERIC-DV_TRACE_CONNECTION_FLOWS is set: the bytes of every "
                               "negotiated connection are traced to the standard output") !=
                      std::string::npos;
        _exit(rc == 0 && trace_connection_flows == 1 && warned ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(NegotiatedStacks, ResponseWithoutVersionHeader)
{
    // An acceptor that answers the request, then goes straight to its
    // demarcation line: session version 0, so no keep-alives.
    flowtest::Stack acceptor = flowtest::listenOn("127.0.0.1");
    unsigned short port = acceptor.tcp->getLocalAddress().getPort();
    std::string seen;
    std::thread server([&] {
        flowtest::Stack s = flowtest::accept(acceptor);
        try {
            seen = negtest::readExactly(s.head, 75);
            std::string answer = response + "01 80000000 40000000\r\n\r\n" + demarcation;
            s.head->write(answer.data(), answer.size());
            char buf[256];
            while (s.head->read(buf, sizeof buf) > 0) {
            }
        } catch (CI_Exception const&) {
        }
        s.reset();
    });
    negtest::End end;
    negtest::connectEnd(end, "127.0.0.1", port, {F::NO_KEY, F::CLEARTEXT});
    ASSERT_TRUE(end.failure.empty()) << end.failureText;
    EXPECT_EQ(seen, request + "01 80000000 40000000\r\n\r\n");
    EXPECT_EQ(end.properties, "NO_KEY,CLEARTEXT");
    EXPECT_EQ(end.head->sessionVersion(), 0);
    std::string info = str(end.head->find(CI_Flow_U::PHYSICAL)->info(CI_String()));
    EXPECT_NE(info.find("KS N/A, KR N/A"), std::string::npos) << info;
    end.head.reset();
    server.join();
}
