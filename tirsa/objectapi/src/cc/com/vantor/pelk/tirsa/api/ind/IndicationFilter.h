// com::vantor::pelk::tirsa::api::ind::IndicationFilter: the object layer's
// own indication filter, class "TIRSA_IndicationFilter": name, query, query
// language and "VantorIsExternallyControlled". Subscriptions name it as
// their "Filter"; the indication queue reads its query.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFILTER_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONFILTER_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_IndicationFilter.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api {
class CIM_Indication;
class CIM_System;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

class IndicationFilter : public base::InstanceOps, public VANTOR_IndicationFilter {
public:
    static const char* const CLASS_NAME;  // "IndicationFilter"

    // Without a system: the session's instance name and the host name.
    IndicationFilter(SessionRef session, const std::string& name,
                     const bexl::mem::ConstRcoRef<CIM_System>& system, bool isExternallyControlled);
    IndicationFilter(SessionRef session, const PropertySet& keys);
    IndicationFilter(const IndicationFilter&) = delete;
    IndicationFilter& operator=(const IndicationFilter&) = delete;

    static const ClassDef& classDef();
    const ClassDef& getClass() const override;
    // True without a query; false (and logged) when it cannot be evaluated.
    virtual bool selected(const bexl::mem::ConstRcoRef<CIM_Indication>& indication) const;

    // Subscriptions naming this filter whose handler is of remoteClass.
    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& remoteClass,
                                              const ClassDef& resultClass,
                                              const std::string& roleName,
                                              const PropertySet& constraints) const;
    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& classDef,
                                              const std::string& roleName) const;
    CI_AutoPtr_U<InstanceIterator> references() const;
    // The handlers of the subscriptions naming this filter.
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const ClassDef& resultClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName,
                                               const PropertySet& constraints) const;
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName) const;
    CI_AutoPtr_U<InstanceIterator> associators() const;

protected:
    ~IndicationFilter() override;

private:
    void privilegedPopulate() override;
};

typedef bexl::mem::RcoRef<IndicationFilter> IndicationFilterRef;

}  // namespace com::vantor::pelk::tirsa::api::ind

// Instantiated once, in this library.
extern template class com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::tirsa::api::ind::IndicationFilter>;
extern template class com::vantor::pelk::bexl::mem::RcoRef<com::vantor::pelk::tirsa::api::ind::IndicationFilter>;

#endif
