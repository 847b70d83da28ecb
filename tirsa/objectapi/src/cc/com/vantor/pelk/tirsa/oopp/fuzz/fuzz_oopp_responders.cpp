// A request document from a peer, run the whole way: the responder its
// operation element picks, execute, and collect into replies as the
// receiver builds them (at most 25 parts, closed at 8192 bytes), each
// reply written as text. With tgt the responder works on a fresh in-memory
// session holding two disks and a link; without it on the (empty) session
// registry. Every failure must be an exception; an enumeration's replies
// written from wire forms must be the serializer's. Seeds: responders/ (one
// request per operation, unframed).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/log/Control.h"
#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"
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
    // The replies as text, or the failure that ended them.
    const auto replies = [&](bool wired) {
        std::vector<std::string> texts;
        try {
            req::ResponderRef responder =
                req::assign_responder(request, com::vantor::pelk::tirsa::oopp::OOPPSessionRef());
            if (!responder)
                return std::make_pair(texts, std::string());
            if (request.tgt().present())
                responder->setSession(oopp_fuzz::freshSession("fixture:fuzz"));
            responder->execute();
            req::GetInstancesResponder* instances = dynamic_cast<req::GetInstancesResponder*>(responder.get());
            bool last = false;
            for (int replies = 0; !last && replies < 100; ++replies) {
                v1::rsp_type rsp(replies + 1, request.id());
                std::vector<req::transfer::WireRef> parts;
                std::size_t bytes = 0;
                for (std::size_t n = 0; !last && bytes < req::RequestReceiver::chunk_size &&
                                        n < req::RequestReceiver::chunk_elements;
                     ++n)
                    bytes += wired ? instances->collectWire(parts, last) : responder->collect(rsp, last);
                std::string text;
                if (wired) {
                    req::transfer::writeWired(ops, replies + 1, request.id(), last, parts, text);
                } else {
                    rsp.last(last);
                    v1::oopp_type out;
                    out.rsp(rsp);
                    ops.serialize(out, text);
                }
                texts.push_back(text);
            }
        } catch (const std::exception& e) {
            // Every failure of a responder is an object-layer or standard
            // exception, turned into a failure reply by the receiver.
            return std::make_pair(texts, std::string(e.what()));
        }
        return std::make_pair(texts, std::string());
    };
    const auto written = replies(false);
    // An enumeration's replies written from the instances' wire forms are
    // the serializer's, failures and all.
    if (request.gis().present() && req::OoppXmlOps::repliesWrittenDirectly() && replies(true) != written)
        __builtin_trap();
    return 0;
}
