// The object-layer provider the protocol tests serve across processes: a
// session on the library's session base, loaded by the session registry
// as provider entry "oopptest.provider.Session" of library
// "oopp_test_provider". Namespace root/oopptest:
//   OT_Disk      key Id (STRING); Size (UINT64), Label (STRING, Write), Status
//                (UINT16); methods Resize (in NewSize UINT64, out OldSize
//                UINT64, in-out Label STRING; returns UINT32 0, or fails with
//                invalid parameter for NewSize 0), Sleep (in Milliseconds
//                UINT32; returns UINT32 0), TransactionInfo (out Info
//                STRING: the calling thread's current transaction, its
//                state and its request operation's properties, or "none")
//                and RaiseIndications (in Count, Batch UINT32: makes Count
//                alert indications with IndicationIdentifier ind-1 ...
//                ind-Count and hands them to the indication sender in
//                batches of Batch; returns UINT32 Count)
//   OT_Pool      key Id (STRING); Name (STRING)
//   OT_PoolDisk  association, keys Pool (REFERENCE to OT_Pool) and Disk
//                (REFERENCE to OT_Disk)
//   OT_Volume    key Id (STRING) and 19 properties of mixed types
// getTransaction makes a transaction (name "OoppTestTransaction") for an
// argument with Flag_Create and gives the current one for Flag_Get.
// Data: disks d1, d2, d3; pools p1, p2; p1 holds d1 and d2, p2 holds d3;
// I/oopptest.volumes volumes v0 ... (default 0). The session's cache file
// is I/oopptest.cachefile. Any thread.
#ifndef OOPP_TEST_OOPPTESTPROVIDER_H
#define OOPP_TEST_OOPPTESTPROVIDER_H

#include <functional>
#include <string>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace oopptest {

namespace tapi = com::vantor::pelk::tirsa::api;

extern const char* const PROVIDER_LIBRARY;  // "oopp_test_provider"
extern const char* const PROVIDER_ENTRY;    // "oopptest.provider.Session"
extern const char* const NAMESPACE;         // "root/oopptest"

const tapi::ClassDef& diskClass();
const tapi::ClassDef& poolClass();
const tapi::ClassDef& poolDiskClass();
const tapi::ClassDef& volumeClass();

// Settings that serve provider `provider` from this library for instance
// `instance`, with `volumes` volumes and the cache file in `dir`.
com::vantor::pelk::bexl::io::Properties providerSettings(const std::string& instance,
                                                          const std::string& provider,
                                                          const std::string& dir, unsigned volumes);

// Where RaiseIndications hands its batches (the host sends them to its
// peer); without one RaiseIndications fails.
typedef std::function<void(const tapi::Value::InstanceVector&)> IndicationSender;
void setIndicationSender(const IndicationSender& sender);

}  // namespace oopptest

#endif
