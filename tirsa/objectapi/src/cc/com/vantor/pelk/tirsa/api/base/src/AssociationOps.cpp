#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"

namespace com::vantor::pelk::tirsa::api::base {

const char* const AssociationOps::CLASS_NAME = "AssociationOps";
const char* const IndicationOps::CLASS_NAME = "IndicationOps";

AssociationOps::AssociationOps(api::SessionRef session) : InstanceOps(session) {}

AssociationOps::AssociationOps(const AssociationOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), api::Association(other),
      InstanceOps(other)
{
}

AssociationOps::~AssociationOps() {}

IndicationOps::IndicationOps(api::SessionRef session) : InstanceOps(session) {}

IndicationOps::IndicationOps(const IndicationOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), api::Indication(other),
      InstanceOps(other)
{
}

IndicationOps::~IndicationOps() {}

}  // namespace com::vantor::pelk::tirsa::api::base
