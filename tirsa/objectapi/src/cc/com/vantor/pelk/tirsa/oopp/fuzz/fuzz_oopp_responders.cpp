// A request document from a peer, run the whole way: the responder its
// operation element picks, execute, and collect into replies as the
// receiver builds them (at most 25 parts, closed at 8192 bytes), each
// reply written as text. With tgt the responder works on a fresh in-memory
// session holding two disks and a link; without it on the (empty) session
// registry. Every failure must be an exception. Seeds: responders/ (one
// request per operation, unframed).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "OoppFuzzSupport.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace req = com::vantor::pelk::tirsa::oopp::req;
namespace v1 = com::vantor::pelk::tirsa::oopp::xml::v1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        com::vantor::pelk::bexl::log::com_vantor_pelk_bexl_log_control.setSeverity(
            com::vantor::pelk::bexl::log::Severity_FATAL);
        req::OoppXmlOps::initialize();
        return true;
    }();
    (void)ready;
    const req::OoppXmlOps ops;
    std::unique_ptr<v1::oopp_type> root;
    try {
        ops.deserialize(std::string(reinterpret_cast<const char*>(data), size), root);
    } catch (const api::Exception&) {
        return 0;
    }
    if (!root->req().present())
        return 0;
    const v1::req_type request(root->req().get());
    root.reset();
    try {
        req::ResponderRef responder = req::assign_responder(request, com::vantor::pelk::tirsa::oopp::OOPPSessionRef());
        if (!responder)
            return 0;
        if (request.tgt().present())
            responder->setSession(oopp_fuzz::freshSession("fixture:fuzz"));
        responder->execute();
        bool last = false;
        for (int replies = 0; !last && replies < 100; ++replies) {
            v1::rsp_type rsp(replies + 1, request.id());
            std::size_t bytes = 0;
            for (std::size_t n = 0; !last && bytes < req::RequestReceiver::chunk_size &&
                                    n < req::RequestReceiver::chunk_elements;
                 ++n)
                bytes += responder->collect(rsp, last);
            rsp.last(last);
            v1::oopp_type out;
            out.rsp(rsp);
            std::string text;
            ops.serialize(out, text);
        }
    } catch (const std::exception&) {
        // Every failure of a responder is an object-layer or standard
        // exception, turned into a failure reply by the receiver.
    }
    return 0;
}
