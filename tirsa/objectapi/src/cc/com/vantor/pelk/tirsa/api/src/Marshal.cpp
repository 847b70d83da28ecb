// The marshalling defaults of instances and sessions, which hand the work to
// the marshalled instance format.
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;

std::string Instance::marshal(bool full_rep) const
{
    StackTrack mark("marshal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return serial::Element::marshalled(*this, full_rep);
}

InstanceRef Session::unmarshal(const std::string& rep, bool full_rep) const
{
    StackTrack mark("unmarshal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return serial::Element(rep).reconstitute(*this, full_rep);
}

}  // namespace com::vantor::pelk::tirsa::api
