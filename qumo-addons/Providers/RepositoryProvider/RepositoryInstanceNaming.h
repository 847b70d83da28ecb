// The name of an instance handed to the repository without one: an embedded
// instance that arrived over CIM-XML carries its class and properties but no
// path (DSP0201), and the repository files every instance under its name,
// namespace included.
// Free functions without state; any thread.
#ifndef REPOSITORY_INSTANCE_NAMING_H
#define REPOSITORY_INSTANCE_NAMING_H

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace repository {

// True when the instance's name has a namespace to file it under.
bool hasUsableName(const WXNSmrPtr<IWexaObject>& instance);

// The instance itself when it has a usable name (and for a null instance);
// otherwise a new instance of the same class and properties, named in
// nameSpace on host after the key properties of the class as classes
// defines it there, those properties marked as keys. CIMOMException with
// CIM_ERR_INVALID_PARAMETER when the class is not defined there, has no key
// property or the instance lacks a value for one; the class look-up's own
// exception passes unchanged.
WXNSmrPtr<IWexaObject> withInstanceName(const WXNSmrPtr<IWexaObject>& instance,
                                        IWexaRepository& classes, const WXNString& nameSpace,
                                        const WXNString& host);

// The name the store files a reference under: a new name of the same class
// and keys, in the reference's own namespace (and host) or, when it names
// none, in nameSpace on host; null for a null name. A reference sent over
// CIM-XML arrives as a bare INSTANCENAME, or as a LOCALINSTANCEPATH or
// INSTANCEPATH whose name gives its keys one by one only.
WXNSmrPtr<IWexaInstanceName> storedNameOf(const WXNSmrPtr<IWexaInstanceName>& name,
                                          const WXNString& nameSpace, const WXNString& host);

}  // namespace repository
}  // namespace qumo

#endif
