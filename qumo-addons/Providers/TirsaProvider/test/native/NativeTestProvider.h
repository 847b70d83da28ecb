// The native test provider: a provider plug-in of the server's own model
// (libTirsaNativeTestProvider, entry getWexaNativeTest), served either
// directly or, when the provider manager hands it over, under the bridge.
// Namespace "root/nativetest":
//   NT_Disk        key DeviceID (STRING); Label (STRING, Write), Size
//                  (UINT64, Write). Method Resize (in NewSize UINT64, out
//                  OldSize UINT64) returns UINT32 0: Size becomes NewSize.
//                  Created by createInstance (DeviceID and Label taken, Size
//                  0 unless given); a DeviceID that begins with "refuse"
//                  makes createInstance throw (status 4, "NativeTest refuses
//                  to create <DeviceID>"). Deleted by deleteInstance, with
//                  its pool link.
//   NT_Pool        key PoolID (STRING); Capacity (UINT64). Method Census (out
//                  Instances UINT32, out Observers UINT32) returns UINT32 0:
//                  the instances of all three classes the provider holds, and
//                  the observers registered with it. Method Transactions
//                  (out Names STRING) returns UINT32 0: "<method>(<class>)"
//                  of each transaction started with the provider since the
//                  last call (its own call's included), space-separated,
//                  oldest first (at most 1000 kept). Method Callers (out
//                  Names STRING) returns UINT32 0: "<method>(<class>) <user>"
//                  of each of them, the user that its authorization's token
//                  names ("-": none), ", "-separated; kept and cleared apart
//                  from Transactions.
//   NT_DiskInPool  association, keys Disk (REF NT_Disk) and Pool (REF
//                  NT_Pool)
// At load: pools np0, np1 (Capacity 1000, 2000), disks nd0 ... nd3 (Label
// "disk nd<i>", Size 100 * (i + 1)), disk i in pool i % 2.
//
// Observers (registerObserver) of the types IndicationChange,
// IndicationCreation and IndicationDestruction, for one instance (a name
// with keys) or for a whole class (a name without keys). A change of a disk
// (modifyInstance, setProperty, Resize) notifies its change observers and
// those of its class, with the changed names and the previous instance; a
// creation notifies the class's creation observers; a deletion notifies the
// destruction observers of the disk and of its class, and drops the
// observers registered on the disk. An equal observer registered again is
// kept once; deregistering one that is not registered answers false.
// Subscribers are notified outside the provider's lock.
#ifndef TIRSA_NATIVE_TEST_PROVIDER_H
#define TIRSA_NATIVE_TEST_PROVIDER_H

namespace nativetest {

const char* const PROVIDER_NAME = "NativeTest";
const char* const LIBRARY = "TirsaNativeTestProvider";
const char* const NAMESPACE = "root/nativetest";
const char* const DISK = "NT_Disk";
const char* const POOL = "NT_Pool";
const char* const DISK_IN_POOL = "NT_DiskInPool";

}  // namespace nativetest

#endif
