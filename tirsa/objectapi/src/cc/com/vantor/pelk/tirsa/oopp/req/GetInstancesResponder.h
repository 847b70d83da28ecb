// com::vantor::pelk::tirsa::oopp::req::GetInstancesResponder: answers gis
// from the target session, or from the session registry when the request
// names none (every ins then carries cl). Streams one instance per collect
// from the live iterator, in full form when the constraints ask for
// populated instances. Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCESRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCESRESPONDER_H

#include <memory>
#include <vector>

#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace transfer {
struct WireInstance;
}  // namespace transfer

class GetInstancesResponder : public Responder {
public:
    explicit GetInstancesResponder(const xml::v1::gis_type& gis);
    ~GetInstancesResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;
    // collect for a reply written from wire forms (RequestReceiver): the
    // next instance's goes to `into`.
    std::size_t collectWire(std::vector<std::shared_ptr<const transfer::WireInstance>>& into, bool& last);

private:
    const xml::v1::gis_type& gis;
    // Kept for as long as the iterator that may read it.
    api::PropertySet constraints;
    api::Session::InstanceIteratorRef res;
    bool assure_populated;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
