// The responder of each operation element, in the order the elements are
// tested: the first one present in the request chooses.
#include "com/vantor/pelk/tirsa/oopp/req/CacheInstanceResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/CreateInstanceResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/DeleteInstanceResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetAssociatorsResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetCachedInstancesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetReferencesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"
#include "com/vantor/pelk/tirsa/oopp/req/ResumeIndicationsResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/TellAdministratorResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/UncacheInstanceResponder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace {

namespace v1 = xml::v1;

// Null when the request lacks the maker's element.
typedef Responder* (*Maker)(const v1::req_type& req, const OOPPSessionRef& oopp_session);

// Makes R over the element that Get selects, when present.
template <class R, auto Get>
Responder* query(const v1::req_type& req, const OOPPSessionRef&)
{
    const auto& element = (req.*Get)();
    return element ? new R(*element) : nullptr;
}

// The same for the control responders, which also take the session that
// owns the connection.
template <class R, auto Get>
Responder* control(const v1::req_type& req, const OOPPSessionRef& oopp_session)
{
    const auto& element = (req.*Get)();
    return element ? new R(*element, oopp_session) : nullptr;
}

template <class T>
using Getter = const T& (v1::req_type::*)() const;

const Maker MAKERS[] = {
    query<GetInstancesResponder, static_cast<Getter<v1::req_type::gis_optional>>(&v1::req_type::gis)>,
    query<GetInstanceResponder, static_cast<Getter<v1::req_type::gi_optional>>(&v1::req_type::gi)>,
    query<CreateInstanceResponder, static_cast<Getter<v1::req_type::ci_optional>>(&v1::req_type::ci)>,
    query<DeleteInstanceResponder, static_cast<Getter<v1::req_type::di_optional>>(&v1::req_type::di)>,
    query<CacheInstanceResponder, static_cast<Getter<v1::req_type::cci_optional>>(&v1::req_type::cci)>,
    query<UncacheInstanceResponder, static_cast<Getter<v1::req_type::dci_optional>>(&v1::req_type::dci)>,
    query<GetCachedInstancesResponder, static_cast<Getter<v1::req_type::gcs_optional>>(&v1::req_type::gcs)>,
    query<InvokeMethodResponder, static_cast<Getter<v1::req_type::im_optional>>(&v1::req_type::im)>,
    query<SetPropertiesResponder, static_cast<Getter<v1::req_type::sps_optional>>(&v1::req_type::sps)>,
    query<GetAssociatorsResponder, static_cast<Getter<v1::req_type::ga_optional>>(&v1::req_type::ga)>,
    query<GetReferencesResponder, static_cast<Getter<v1::req_type::gr_optional>>(&v1::req_type::gr)>,
    control<RegisterOoppResponder, static_cast<Getter<v1::req_type::rp_optional>>(&v1::req_type::rp)>,
    control<ShutdownOoppResponder, static_cast<Getter<v1::req_type::sd_optional>>(&v1::req_type::sd)>,
    control<SendIndicationsResponder, static_cast<Getter<v1::req_type::si_optional>>(&v1::req_type::si)>,
    control<ResumeIndicationsResponder, static_cast<Getter<v1::req_type::ri_optional>>(&v1::req_type::ri)>,
    query<TellAdministratorResponder, static_cast<Getter<v1::req_type::ta_optional>>(&v1::req_type::ta)>,
};

}  // namespace

ResponderRef assign_responder(const v1::req_type& req, const OOPPSessionRef& oopp_session)
{
    for (Maker make : MAKERS)
        if (Responder* made = make(req, oopp_session))
            return ResponderRef(made);
    return ResponderRef();
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
