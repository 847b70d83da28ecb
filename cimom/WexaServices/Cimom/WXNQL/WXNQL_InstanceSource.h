// WXNQL_InstanceSource: where the query library looks classes up and
// fetches the instances a statement reads. The server supplies one per
// query (running the fetch in process with the caller's rights); the
// library does not own it. Used by the thread that runs the query.
#ifndef WXNQL_INSTANCE_SOURCE_H
#define WXNQL_INSTANCE_SOURCE_H

#include "IWexaClass.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_InstanceSource {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > InstanceList;

    virtual ~WXNQL_InstanceSource() {}
    // Null when the namespace has no such class.
    virtual WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace,
                                           const WXNString& className) = 0;
    // Every instance of the class and its subclasses; a failure throws
    // WXNQL_Exception (FETCH) with the status of the fetch.
    virtual InstanceList enumerateInstances(const WXNString& nameSpace,
                                            const WXNString& className) = 0;
};

#endif
