// The object-layer provider written on the framework for tests: a session
// library loaded through the session registry (resource and entry below).
// Its classes, in the namespace "root/fwtest":
//   FW_Disk       managed, with creation and deletion indications; key
//                 DeviceID, Label (modification indication), Size; one a
//                 user creates is managed like those made at start-up
//   FW_Pool       managed; key PoolID, Health (read dynamically), Capacity
//                 (filled when the pool is populated); methods CreateDisk
//                 (DeviceID, Label), DeleteDisk (DeviceID), RaiseAlert
//                 (Description), ReadRemote (in Provider, in Name, out Text):
//                 the instance of that name read from the session of that
//                 provider id already open in this process, as the item
//                 provider's describe() writes it; WatchRemote (in Provider,
//                 in Query, out Name): an enabled indication subscription
//                 on the query in that session, its name; UnwatchRemote (in
//                 Provider): the subscriptions WatchRemote made in that
//                 session deleted there; Watched (out Text): a line per indication the
//                 subscriptions delivered, "<class> <source instance's
//                 name> Label=<its Label>"
//   FW_DiskInPool cached association of Disk and Pool
//   FW_Item       managed; key ItemID (served by the item session)
//   FW_DiskOnItem cached association of Disk and Item, Item being an
//                 instance of another session (an external instance here)
// What a session holds is set by its session settings (short tags):
//   disks, pools  counts made at start-up (disk i in pool i % pools)
//   items         FW_Item instances made at start-up
//   link.session  instance id of the session whose items disk i is linked
//                 to (FW_DiskOnItem, item i), when it has one
//   indications   "true": the session is the indication manager's session
//   transactions  "true": the session hands out transactions that log their
//                 start and end ("fwtest transaction start <operation> in
//                 <instance id>")
#ifndef FWTEST_PROVIDER_FRAMEWORKTESTPROVIDER_H
#define FWTEST_PROVIDER_FRAMEWORKTESTPROVIDER_H

namespace fwtest::provider {

const char* const RESOURCE = "TirsaFrameworkTestProvider";
const char* const ENTRY = "com.vantor.pelk.tirsa.framework.test.FrameworkTestSession";
const char* const NAMESPACE = "root/fwtest";

}  // namespace fwtest::provider

#endif
