#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesResponder.h"

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::req {

SetPropertiesResponder::SetPropertiesResponder(const xml::v1::sps_type& sps) : sps(sps) {}

SetPropertiesResponder::~SetPropertiesResponder() = default;

void SetPropertiesResponder::execute()
{
    if (!session)
        throw SoftwareException("cannot execute SetProperties without a session reference: " + sps.id());
    api::InstanceRef instance = session->getInstance(sps.id(), api::PropertySet::EMPTY);
    if (!instance)
        throw SoftwareException("unexpected unknown instance name: " + sps.id());
    const api::ClassDef& cls = instance->getClass();
    api::PropertySet converted;
    convertProperties(sps.prop(), converted, cls, session);
    api::PropertySet props;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = static_cast<const api::PropertySet&>(converted).getAll();
    while (it->hasNext()) {
        const api::Property& p = it->next();
        const api::PropertyDef* def = cls.findProperty(p.getName(), false);
        if (def == nullptr)
            throw SoftwareException("unexpected unknown property name : " + p.getName() +
                                    ", in setProperties() for instance: " + sps.id());
        props.add(api::Property(*def, p.getValue()));
    }
    instance->setProperties(props);
}

std::size_t SetPropertiesResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
