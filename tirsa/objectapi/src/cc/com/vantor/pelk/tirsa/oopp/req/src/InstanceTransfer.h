// What the instance-carrying requests and responders share: rebuilding a
// received ins through the right session proxy, and putting the next
// result instance of an iterator into the reply being built. Internal to
// the library; no state, any thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SRC_INSTANCETRANSFER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SRC_INSTANCETRANSFER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/oopp.hxx"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req::transfer {

// The text of the failure when an ins lacks cl and the request has no
// session proxy (the blank at the end belongs to it).
extern const char* const MISSING_CLASS_NAME;
// A gi or ci reply holding a second ins.
extern const char* const MORE_THAN_ONE;

// True when the constraints hold the assure-populated constraint with an
// assigned value that reads as true.
bool assurePopulated(const api::PropertySet& constraints);

// Rebuilds the instance of one ins through the request's own proxy, or,
// without one, through the proxy registered under the ins's cl in the
// out-of-process session (an empty proxy fails with the null-reference
// error). With mark set and full, a proxy instance is marked populated,
// and one received before is found again, from the cursor on where given.
api::InstanceRef rebuild(const xml::v1::ins_type& ins, const OOPPSessionRef& oopp_session,
                         const SessionProxyRef& proxy, bool full, bool mark,
                         ReceivedInstances::Cursor* cursor = nullptr);
// The same for an ins read in place.
api::InstanceRef rebuild(const xml::InstanceText& ins, const OOPPSessionRef& oopp_session,
                         const SessionProxyRef& proxy, bool full, bool mark, ReceivedInstances::Cursor* cursor);

// Every ins of the reply, in order, rebuilt as rebuild() does, handed to
// the collector and kept in decomposed; true while the reply is not the
// last.
bool collectReceived(const xml::v1::rsp_type& rsp, const OOPPSessionRef& oopp_session,
                     const SessionProxyRef& proxy, bool full, bool mark, api::InstanceCollector& collector,
                     std::vector<api::InstanceRef>& decomposed, ReceivedInstances::Cursor& cursor);

// collectReceived for a reply read in place (xml::readInstances): its ins
// and its last.
bool collectReceived(const std::vector<xml::InstanceText>& ins, bool last, const OOPPSessionRef& oopp_session,
                     const SessionProxyRef& proxy, bool full, bool mark, api::InstanceCollector& collector,
                     std::vector<api::InstanceRef>& decomposed, ReceivedInstances::Cursor& cursor);

// A class's fully qualified name split into class name and namespace; the
// object layer's invalid-parameter error when it does not split.
struct ClassPath {
    explicit ClassPath(const api::ClassDef& cls);
    std::string name;
    std::string ns;
};

// Appends the instance's marshalled text as one ins, with cl when
// with_class is set; returns the text's length in bytes.
std::size_t append(xml::v1::rsp_type& rsp, const api::Instance& instance, bool full,
                   bool with_class);

// An instance's ins as a reply carries it. Clean: element is the ins
// element as the reply writer writes it (with cl where asked). Otherwise
// the writer refuses the text or cl, which are kept to be refused the
// writer's way. size is the marshalled text's length either way.
struct WireInstance {
    bool clean = false;
    std::size_t size = 0;
    std::string element;
    std::string text;
    std::string cl;
};
typedef std::shared_ptr<const WireInstance> WireRef;

// The instance's wire form, made once for as long as the instance stays as
// it is (a clean one only).
WireRef wire(const api::Instance& instance, bool full, bool with_class);

// collectNext for a reply written from wire forms: adds the next
// instance's to `into` instead of an ins to a reply tree.
std::size_t collectNextWire(api::Session::InstanceIteratorRef& res, std::vector<WireRef>& into, bool& last,
                            bool full, bool with_class);

// Appends the reply of the given wire forms: the text ops.serialize
// writes for a reply of id, for request req, with last and their ins (when
// it writes replies directly); out as it was, and serialize's failure, when
// one of them is not clean.
void writeWired(const OoppXmlOps& ops, int64_t id, int64_t req, bool last, const std::vector<WireRef>& parts,
                std::string& out);

// One collect step over a result iterator: sets last and returns 0 when it
// has nothing (or is empty), otherwise appends the next instance and sets
// last when that was the final one.
std::size_t collectNext(api::Session::InstanceIteratorRef& res, xml::v1::rsp_type& rsp, bool& last,
                        bool full, bool with_class);

// A NOTICE line of the library's default log module.
void notice(const std::string& text);

// The source instance of an association query, from the registry when
// session is empty, otherwise from the session. Not finding it is no
// failure: it is logged at NOTICE after the given text (with the session's
// error in brackets) and the result is empty.
api::InstanceRef findSource(const api::SessionRef& session, const std::string& id, const char* skipping);

}  // namespace com::vantor::pelk::tirsa::oopp::req::transfer

#endif
