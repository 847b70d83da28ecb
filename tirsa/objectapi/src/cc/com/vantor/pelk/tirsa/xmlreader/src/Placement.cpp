#include "Placement.h"

#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

void ChangePlacement::registerInstance(const std::string& id, const api::InstanceRef& instance)
{
    session.AddInstanceRefToInstIDMap(written, id, instance);
}

void ChangePlacement::jobEntry(const std::string& key, const std::string& value)
{
    session.AddInstanceRefToJobVolRefMap(written, key, value);
}

void ChangePlacement::putFirst(const std::string& list, const api::InstanceRef& member)
{
    session.InsertTostrVecRefMap(written, list, member);
}

bool ChangePlacement::charge(const api::InstanceRef& pool, const std::string& holder, uint64_t bytes,
                             const std::string& from)
{
    return session.takeSpace(written, api::SessionRef(&session), pool, holder, bytes, from, false);
}

void ChangePlacement::poolShown(const api::InstanceRef& pool)
{
    written.set(pool, "PoolID", pool->getProperty("ElementName").getValue());
}

uint64_t ChangePlacement::poolFigure(const api::InstanceRef& pool, const char* name)
{
    return pool->getProperty(name).getValue().getUint64();
}

void ChangePlacement::associate(const api::Instance* endpoint, const XMLInstance& record)
{
    session.pushToAssociationMap(written, endpoint, record);
}

void ChangePlacement::cache(const api::InstanceRef& instance)
{
    if (!Session::getPersistOperation())
        return;
    session.cacheInstance(written, instance, true, 1);
    session.flushCachedInstances(written);
}

void ChangePlacement::announceCreation(const api::InstanceRef& source)
{
    Session::sendIndication(written, Session::LifeCycle::Creation, api::SessionRef(&session), source);
}

void ChangePlacement::announcePool(const api::InstanceRef& pool)
{
    Session::sendIndication(written, Session::LifeCycle::Modification, api::SessionRef(&session),
                            Session::snapshotOf(pool));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
