// Provider bases of associations and indications: the instance base joined
// with the Association or Indication interface, sharing one Instance (one
// property map, one count).
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_ASSOCIATIONOPS_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_ASSOCIATIONOPS_H

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api::base {

class AssociationOps : public virtual api::Association, public virtual InstanceOps {
public:
    static const char* const CLASS_NAME;  // "AssociationOps"
    AssociationOps(const AssociationOps& other);

protected:
    explicit AssociationOps(api::SessionRef session);
    ~AssociationOps() override;
};

class IndicationOps : public virtual api::Indication, public virtual InstanceOps {
public:
    static const char* const CLASS_NAME;  // "IndicationOps"
    IndicationOps(const IndicationOps& other);

    virtual void send() = 0;

protected:
    explicit IndicationOps(api::SessionRef session);
    ~IndicationOps() override;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
