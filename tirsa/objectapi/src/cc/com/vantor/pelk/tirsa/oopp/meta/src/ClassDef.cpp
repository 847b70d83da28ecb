#include "com/vantor/pelk/tirsa/oopp/meta/src/ClassDef.h"

#include <utility>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/Internal.h"

namespace com::vantor::pelk::tirsa::oopp::meta {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.oopp.meta";
const char* const ClassDef::CLASS_NAME = "ClassDef";

namespace {

// A leaf class's instances are the session's.
void inst_collect(api::InstanceCollector& instances, const api::SessionRef& session,
                  const api::ClassDef& type, const api::PropertySet& constraints)
{
    api::Session::InstanceIteratorRef found = session->getInstances(type, constraints);
    while (found->hasNext())
        instances.add(found->next());
}

// A proxy instance, sparse until the provider process fills it.
bexl::mem::RcoRef<api::Instance> make_local_inst(const api::SessionRef& session,
                                                 const api::ClassDef& type,
                                                 const api::PropertySet& keyProps,
                                                 const api::PropertySet& constraints)
{
    bexl::mem::RcoRef<oopp::Instance> made(new oopp::Instance(session, type));
    made->setKeyProperties(keyProps);
    made->setConstraints(constraints);
    return made;
}

}  // namespace

ClassDef::ClassDef(const api::ClassDef& base, const std::string& name,
                   const api::meta::Qualifier* quals, const api::meta::PropertyDef* props,
                   const api::meta::MethodDef* meths, unsigned long flags, bool is_leaf,
                   std::unique_ptr<Members> owned)
    : api::meta::ClassDef(&base, name, quals, props, meths, is_leaf ? inst_collect : nullptr,
                          nullptr, is_leaf ? make_local_inst : nullptr, nullptr, flags),
      members(std::move(owned))
{
}

ClassDef::~ClassDef() = default;

bexl::mem::RcoRef<api::Instance> ClassDef::createInstance(const api::SessionRef& session,
                                                          const api::PropertySet& properties,
                                                          const api::PropertySet& constraints) const
{
    bexl::sys::StackTrack marker("createInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return session->createInstance(*this, properties, constraints);
}

void ClassDef::deleteInstance(const api::SessionRef& session,
                              const api::PropertySet& keyProps) const
{
    bexl::sys::StackTrack marker("deleteInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    bexl::mem::RcoRef<api::Instance> named = newInstance(session, keyProps,
                                                         api::PropertySet::EMPTY);
    session->deleteInstance(named->instanceName());
}

}  // namespace com::vantor::pelk::tirsa::oopp::meta
