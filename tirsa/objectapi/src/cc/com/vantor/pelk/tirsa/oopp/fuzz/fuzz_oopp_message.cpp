// Bytes from a peer, twice. First as an accepted connection: the secret
// check, the framing, the request document, the responder's choice and the
// target session's lookup in a fake registry, and the failure reply, all
// of the receiver up to the responder's run. Then through the framing into
// documents, every prop, ins and exp converted as a receiver does. When the
// first byte is even ('<' is) the right secret goes ahead of the bytes, so
// that the documents are reached; otherwise the bytes must bring it.
// Replies are held against the DOM forms: a text the direct reader takes
// reads as the DOM parser reads it, and a reply tree is written as the DOM
// serializer writes it.
// Seeds: corpus/ (the transport tests' documents, framed).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "support/FixtureClasses.h"
#include "support/FixtureSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/MessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"
#include "OoppFuzzSupport.h"
#include "../test/OoppDomText.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;
using com::vantor::pelk::tirsa::oopp::req::OoppXmlOps;

// The peer's bytes, handed out in reads of varying size.
class BytesStream {
public:
    BytesStream() = default;
    BytesStream(const uint8_t* d, size_t n) : data(d), size(n) {}
    void open() {}
    void close() { is_closed = true; }
    bool closed() const { return is_closed; }
    size_t recv(char* buffer, size_t n)
    {
        size_t take = size - pos < n ? size - pos : n;
        if (take > 1 && (pos & 1))
            take = take / 2 + 1;
        std::memcpy(buffer, data + pos, take);
        pos += take;
        return take;
    }
    size_t send(const char*, size_t n) { return n; }

private:
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool is_closed = false;
};

namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;

const char DIGITS[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

const tcp::ConnectionSecretRef& secret()
{
    static const tcp::ConnectionSecretRef s = tcp::ConnectionSecret::fromDigits(DIGITS, 64);
    return s;
}

// The receiver with a registry of one provider, "fixture", and no
// responder run: the walk ends at the responder the request chose.
class ChoosingReceiver : public req::RequestReceiver {
public:
    ChoosingReceiver() : RequestReceiver(com::vantor::pelk::tirsa::oopp::OOPPSessionRef()) {}

protected:
    api::SessionRef findSession(const std::string& id) const override
    {
        return id == "fixture" ? tirsatest::FixtureSession::standard() : api::SessionRef();
    }
    void respond(req::Responder& responder, const v1::req_type&, bool has_session, int64_t) override
    {
        if (has_session && !responder.getSession())
            __builtin_trap();
    }
};

void receive(const uint8_t* data, size_t size)
{
    std::string bytes;
    if (size > 0 && !(data[0] & 1))
        bytes.assign(secret()->message(), tcp::ConnectionSecret::MESSAGE);
    bytes.append(reinterpret_cast<const char*>(data), size);
    com::vantor::pelk::bexl::mem::RcoRef<ChoosingReceiver> receiver(new ChoosingReceiver());
    receiver->setStream(tcp::TcpStream(com::vantor::pelk::bexl::mem::RcoRef<tcp::TcpStreamImpl>(
        new oopp_fuzz::AcceptedBytes(std::move(bytes), secret()))));
    receiver->run();
}

template <class F>
void guarded(F f)
{
    try {
        f();
    } catch (const std::exception&) {
    }
}

void convertProps(const OoppXmlOps& ops, const OoppXmlOps::prop_sequence& props, const api::SessionRef& s)
{
    guarded([&] {
        api::PropertySet set;
        ops.convertProperties(props, set, s);
    });
    guarded([&] {
        api::PropertySet set;
        ops.convertProperties(props, set, tirsatest::classes::every(), s);
    });
}

void convertIns(const v1::ins_type& ins, const api::SessionRef& s)
{
    guarded([&] {
        com::vantor::pelk::tirsa::serial::Element e(ins);
        e.setFullRef(true);
        e.reconstitute(*s, true);
    });
}

void convertTree(const OoppXmlOps& ops, const v1::oopp_type& root, const api::SessionRef& s)
{
    if (root.req().present()) {
        const v1::req_type& r = root.req().get();
        if (r.gi().present())
            convertProps(ops, r.gi()->cn(), s);
        if (r.gis().present())
            convertProps(ops, r.gis()->cn(), s);
        if (r.gcs().present())
            convertProps(ops, r.gcs()->cn(), s);
        if (r.ga().present())
            convertProps(ops, r.ga()->cn(), s);
        if (r.gr().present())
            convertProps(ops, r.gr()->cn(), s);
        if (r.ci().present()) {
            convertProps(ops, r.ci()->prop(), s);
            convertProps(ops, r.ci()->cn(), s);
        }
        if (r.im().present())
            convertProps(ops, r.im()->prop(), s);
        if (r.sps().present())
            convertProps(ops, r.sps()->prop(), s);
        if (r.sp().present()) {
            OoppXmlOps::prop_sequence one;
            one.push_back(r.sp()->prop());
            convertProps(ops, one, s);
        }
        if (r.trns().present())
            convertProps(ops, r.trns()->prop(), s);
        if (r.cci().present() && r.cci()->ins().present())
            convertIns(r.cci()->ins().get(), s);
        if (r.si().present())
            for (const v1::ins_type& i : r.si()->ins())
                convertIns(i, s);
    }
    if (root.rsp().present()) {
        const v1::rsp_type& r = root.rsp().get();
        for (const v1::ins_type& i : r.ins())
            convertIns(i, s);
        if (r.im_ret().present()) {
            convertProps(ops, r.im_ret()->prop(), s);
            OoppXmlOps::prop_sequence one;
            one.push_back(r.im_ret()->ret());
            convertProps(ops, one, s);
        }
        if (r.exp().present()) {
            api::Exception e = ops.convertException(r.exp().get());
            (void)e.what();
            for (const v1::ins_type& i : r.exp()->ins())
                convertIns(i, s);
        }
    }
    // What a receiver may write back: the tree must serialize or refuse; a
    // reply as the DOM serializer writes it.
    guarded([&] {
        std::string out;
        ops.serialize(root, out);
        std::string dom;
        if (!root.req().present() && root.rsp().present() && (!oopptest::domText(root, dom) || dom != out))
            __builtin_trap();
    });
}

// A text the direct reader takes is one the general reader takes too, into
// an equal tree.
void readBothWays(const std::string& text)
{
    std::unique_ptr<v1::oopp_type> direct;
    if (!com::vantor::pelk::tirsa::oopp::xml::readReply(text, direct))
        return;
    std::unique_ptr<v1::oopp_type> general;
    try {
        general = oopptest::domTree(text);
    } catch (...) {
        __builtin_trap();
    }
    if (!(*direct == *general))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    OoppXmlOps::initialize();
    // The receiver logs every refusal; the lines are not what is tested.
    com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
        com::vantor::pelk::bexl::log::Severity_FATAL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const api::SessionRef session = tirsatest::FixtureSession::standard();
    receive(data, size);
    OoppXmlOps ops;
    com::vantor::pelk::tirsa::oopp::ipc::MessageStream<BytesStream, 4> stream{BytesStream(data, size)};
    for (;;) {
        std::string text;
        bool complete = false;
        try {
            complete = stream.recv(text);
        } catch (const std::exception&) {
            break;
        }
        if (!complete && text.empty())
            break;
        readBothWays(text);
        std::unique_ptr<v1::oopp_type> root;
        try {
            ops.deserialize(text, root);
        } catch (const std::exception&) {
            root.reset();
        }
        if (root)
            convertTree(ops, *root, session);
        if (!complete)
            break;
    }
    return 0;
}
