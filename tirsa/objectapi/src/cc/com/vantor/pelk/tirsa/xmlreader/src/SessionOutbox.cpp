// What the session's changes announce: stored with them, queued in their
// order under their locks, handed on once the locks are free on the
// outbox's thread, handed on again after a refusal or a stop that left them
// pending (Outbox.h); and the stop of the session's clock.
#include "Session.h"

#include "CallStores.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using bexl::sys::StackTrack;

bool Session::keepsAnnouncements() const
{
    if (!getPersistOperation() || !getIndicationsEnabled())
        return false;
    const InstanceIteratorRef subscriptions = getCachedInstances(
        api::ind::IndicationQueue::getSubscriptionClassDef(api::SessionRef(const_cast<Session*>(this))),
        api::PropertySet::EMPTY);
    return subscriptions->hasNext();
}

uint64_t Session::writeChange(const api::Value::InstanceVector& announced, bool cacheChanged,
                              const BatchCommit* batch)
{
    // Its pieces stored what they announced, as it was decided then.
    if (batch != nullptr)
        return AnyClassDefSession::flushCachedInstances(announced, *batch);
    // Nobody would hear them, now or after a start: nothing to keep.
    const bool keep = !announced.empty() && keepsAnnouncements();
    if (!keep) {
        if (cacheChanged)
            writeCache();
        return 0;
    }
    return AnyClassDefSession::flushCachedInstances(announced);
}

Outbox::Place Session::announce(api::Value::InstanceVector indications, uint64_t group,
                                const api::ind::RaisedRef& raised)
{
    if (indications.empty())
        return Outbox::Place();
    return outbox.queue(std::move(indications), group, raised);
}

void Session::stopBackgroundWork()
{
    StackTrack track("stopBackgroundWork()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    stopJobs();
    // What the last changes stored goes on before the server stops taking it.
    outbox.drain();
}

void Session::resumeIndications()
{
    StackTrack track("resumeIndications()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!getPersistOperation())
        return;
    JobClock::Job handOn;
    handOn.step = JobClock::Step::HandOn;
    clockOfJobs()->at(JobClock::Clock::now(), handOn);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
