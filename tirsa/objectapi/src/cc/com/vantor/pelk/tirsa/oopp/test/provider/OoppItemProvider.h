// The object-layer provider that the out-of-process tests and benchmarks
// serve in a host process and, for comparison, in the calling process: a
// session library loaded through the session registry (resource and entry
// below). Namespace "root/oopptest":
//   TEST_OoppItem    key Id (STRING); SequenceNumber (UINT64), Interval
//                    (UINT32, Write), TimeStamp (DATETIME), Pattern (STRING,
//                    Write). Methods, each returning UINT32 0 unless said:
//                    RaiseAlert (in Count UINT32, in Identifier STRING, in
//                      Batch UINT32): raises Count alert indications in this
//                      process with IndicationIdentifier Identifier-1 ...
//                      Identifier-Count and Message "alert from <Id>", each
//                      sent alone, or (Batch given) handed over Batch at a
//                      time (IndicationQueue::sendAll); returns Count
//                    RaiseAlertAside (in Count UINT32, in Identifier
//                      STRING, in Carried UINT32): RaiseAlert's Count
//                      alerts handed over together by a thread of the
//                      call's own, which takes the request with it
//                      (api::ind::Raised), as code that hands a call's
//                      work on does; Carried 1: the thread enters nothing
//                      and hands them over with a hand-off that carries a
//                      share of the request, as a sender of its own does
//                      (the simulated array's outbox); returns Count
//                    RaiseInBackground (in Batch UINT32, in Identifier
//                      STRING, in Milliseconds UINT32): the session's own
//                      thread raises a batch of Batch such alerts
//                      (Identifier-1 on) every Milliseconds until the
//                      session's background work is stopped
//                      (stopBackgroundWork, or the process's shutdown
//                      handlers), which finishes the batch on its way and
//                      notes "raised <n>" in the pid file; fails while one
//                      runs
//                    Sleep (in Milliseconds UINT32)
//                    Fail (in Family UINT32, in Message STRING): throws the
//                      object-layer exception of that family (class
//                      SOFTWARE, reason 1) with the message as its detail
//                    Transform (in Factor UINT32, out Product UINT64, in-out
//                      Text STRING): Product = SequenceNumber * Factor; the
//                      instance's Pattern becomes Text, and Text comes back
//                      as the Pattern it replaced
//                    CreatedCount (out Count UINT64): the creations this
//                      process's sessions of the provider served, each
//                      once, whether asked of the session or of the class
//                    ReadRemote (in Provider STRING, in Name STRING, out
//                      Text STRING): reads the instance of that name from
//                      the session of that provider id already open in this
//                      process (in a host: a proxy, so an up-call) and
//                      gives it as describe() writes it
//   TEST_OoppGroup   key Id (STRING); Name (STRING)
//   TEST_OoppMember  association, keys Group (REFERENCE to TEST_OoppGroup)
//                    and Item (REFERENCE to TEST_OoppItem)
//   CIM_RegisteredProfile     key InstanceID; RegisteredOrganization (UINT16),
//                             OtherRegisteredOrganization, RegisteredName,
//                             RegisteredVersion, AdvertiseTypes (UINT16[]),
//                             AdvertiseTypeDescriptions (STRING[]), Caption,
//                             Description, ElementName (STRING)
//   CIM_RegisteredSubProfile  a CIM_RegisteredProfile
//   CIM_SoftwareIdentity      key InstanceID; VersionString
//   CIM_ReferencedProfile     association, keys Antecedent and Dependent
//                             (REFERENCE to CIM_RegisteredProfile)
//   CIM_ElementSoftwareIdentity  association, keys Antecedent (to
//                             CIM_SoftwareIdentity) and Dependent (to
//                             CIM_RegisteredProfile)
//   CIM_FilterCollection      key InstanceID; CollectionName
//   CIM_MemberOfCollection    association, keys Collection (to
//                             CIM_FilterCollection) and Member (to the object
//                             layer's TIRSA_IndicationFilter)
//   CIM_ElementConformsToProfile association, keys ConformantStandard (to
//                             CIM_RegisteredProfile) and ManagedElement (to
//                             TEST_OoppItem)
// Session settings (tags of the session prefix, per instance or provider):
//   count     items item0 ... item<count-1> (default 0, ids after idprefix); item i has
//             SequenceNumber i, Interval i % 1000, TimeStamp BASE_TIME + i s,
//             Pattern "pattern-<i>", and is a member of group i % groups
//   groups    groups group0 ... (default 10, ids after idprefix), Name "group
//             number <g>"
//   idprefix  text in front of every item and group id (default none), so
//             that sessions of one process hold distinct instances
//   delay_us  pause in microseconds before each instance delivered to a
//             collector (instances, associators, references)
//   pidfile   file to which the process id is appended as a line at start,
//             the line "enumerating" whenever an enumeration begins and
//             "created <Id>" for every createInstance served and
//             "raised <n>" when RaiseInBackground ends and "resumed" when
//             the session is told indications are taken again
//             (resumeIndications)
//   cachefile the session's instance cache file (default "InstCache.db")
//   benchvalues "true": item i carries the values of the server's native
//             benchmark item instead (Id "item-<i in six digits>",
//             SequenceNumber i + 1, Interval i % 3600 + 1, TimeStamp
//             20260101 at i / 3600 % 24 h, i / 60 % 60 min, i % 60 s and
//             i % 1000000 us, UTC, Pattern the 1,000 characters of
//             a-z A-Z 0-9 repeated), so that the two answers compare like
//             for like (default false)
//   profiles  "true": the registered profiles (default false), ids after
//             idprefix: software identity "QumoTests:OoppItemProvider"
//             (VersionString "4.2.1"); the profile "QumoTests:Array:1.4.0"
//             (RegisteredName "Array", RegisteredVersion "1.4.0",
//             RegisteredOrganization 2, OtherRegisteredOrganization "Qumo
//             tests", AdvertiseTypes [3], AdvertiseTypeDescriptions ["SLP"],
//             Caption "Array profile", Description "The items as an array",
//             ElementName "Array"), with that software identity and, when
//             there are items, item 0 as its conforming element; the
//             profile "QumoTests:Bare" (RegisteredName "Bare", nothing
//             else); the profile "QumoTests:Server:1.4.0" (RegisteredName
//             "server"); the sub-profile "QumoTests:CopyServices:1.4.0"
//             (RegisteredName "Copy Services", RegisteredVersion "1.4.0"),
//             the Dependent of the Array profile's CIM_ReferencedProfile
//   filters   "true": the object layer's indication filters (class
//             TIRSA_IndicationFilter, default false), names after idprefix:
//             "OoppTest.Alerts" ("SELECT * FROM CIM_AlertIndication") and
//             "tirsaprovider.OoppTest.Mirrored" (a name of the form the
//             bridge gives its own filters), query language "DMTF:CQL",
//             SourceNamespace "root/oopptest"; the collection
//             "QumoTests:OoppTest.AlertFilters" (CollectionName "Alert
//             filters") with the first filter as its member
//   startupalert  when set, the session raises one alert with the
//             process's start-up tasks (at once when they ran before it
//             started): IndicationIdentifier "<startupalert>-1", Message
//             "started"
// Any thread.
#ifndef OOPP_TEST_PROVIDER_OOPPITEMPROVIDER_H
#define OOPP_TEST_PROVIDER_OOPPITEMPROVIDER_H

#include <cstdint>
#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"

namespace oopptest::items {

const char* const RESOURCE = "TirsaOoppTestProvider";
const char* const ENTRY = "com.vantor.pelk.tirsa.oopptest.Session";
const char* const NAMESPACE = "root/oopptest";
const char* const ITEM = "TEST_OoppItem";
const char* const GROUP = "TEST_OoppGroup";
const char* const MEMBER = "TEST_OoppMember";
const char* const PROFILE = "CIM_RegisteredProfile";
const char* const SUB_PROFILE = "CIM_RegisteredSubProfile";
const char* const SOFTWARE = "CIM_SoftwareIdentity";
const char* const REFERENCED_PROFILE = "CIM_ReferencedProfile";
const char* const ELEMENT_SOFTWARE = "CIM_ElementSoftwareIdentity";
const char* const CONFORMS = "CIM_ElementConformsToProfile";
const char* const FILTER_COLLECTION = "CIM_FilterCollection";
const char* const MEMBER_OF_COLLECTION = "CIM_MemberOfCollection";
// 2026-01-01T00:00:00Z in microseconds since the epoch.
const int64_t BASE_TIME = 1767225600LL * 1000000;

// An instance as one text, populated first: its name, then each property as
// "\n<name>=<value>" in the order of its property iterator; a reference as
// "-> " and the name of the instance it refers to.
inline std::string describe(const com::vantor::pelk::tirsa::api::Instance& instance)
{
    std::string text = instance.instanceName();
    CI_AutoPtr_U<com::vantor::pelk::tirsa::api::ConstPropertyIterator> all = instance.getProperties(true);
    while (all->hasNext()) {
        const com::vantor::pelk::tirsa::api::Property& p = all->next();
        const com::vantor::pelk::tirsa::api::Value& v = p.getValue();
        if (v.getType().getType() == com::vantor::pelk::tirsa::api::Type::TYPE_REFERENCE && !v.isNull())
            text += "\n" + p.getName() + "=-> " + v.getReference()->instanceName();
        else
            text += "\n" + p.getName() + "=" + v.toString();
    }
    return text;
}

}  // namespace oopptest::items

#endif
