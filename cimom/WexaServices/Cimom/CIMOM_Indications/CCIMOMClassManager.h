// CCIMOMClassManager: the process-wide legacy class tree: one CCIMOMClass
// per class of the legacy management namespace, under the catch-all class
// "WexaCimom_CatchAll", looked up by name ignoring case. The server's
// start-up calls initialize once, with its repository; the manager lives
// for the rest of the process.
//
// One reader/writer lock guards the tree and every subscription table in
// it; the callers take it: the write lock around subscribe, unsubscribe,
// removeSubscriber and notify on the nodes (notify may drop instance
// entries), the read lock around lookups done for anything else. dump
// takes the read lock itself. A thread holding the read lock must not ask
// for the write lock.
#ifndef CCIMOM_CLASS_MANAGER_H
#define CCIMOM_CLASS_MANAGER_H

#include <ostream>

#include "CCIMOMClass.h"
#include "CCIMOMFilterSubscriberMap.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "IWexaValue.h"
#include "WXNReaderWriterLock.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class CCIMOMClassManager {
public:
    // The root of the tree.
    static const char* const CATCH_ALL_CLASS;
    // The namespace whose classes make the tree.
    static const char* const LEGACY_NAMESPACE;

    // Creates the manager and builds the tree from the repository's classes
    // of the legacy namespace. A repository failure (CIMOMException) is
    // logged and leaves the tree as far as it was built; the catch-all
    // class always exists. Later calls keep the first tree.
    static void initialize(WXNSmrPtr<IWexaRepository> repository);
    // Null until initialize ran.
    static CCIMOMClassManager* getInstance();

    // The node of that name, ignoring case; null when there is none.
    WXNSmrPtr<CCIMOMClass> lookup(const WXNString& className);
    // The node of the referenced instance's class (reference values) or of
    // the class named by the value's text. A null value raises the smart
    // pointer's exception.
    WXNSmrPtr<CCIMOMClass> lookup(WXNSmrPtr<IWexaValue> value);
    // Stores the node under its lower-cased name, replacing any other.
    void insert(WXNSmrPtr<CCIMOMClass> cimomClass);

    void lockForRead() { _classManagerLock.getReadLock(); }
    void unLockForRead() { _classManagerLock.releaseReadLock(); }
    void lockForWrite() { _classManagerLock.getWriteLock(); }
    void unLockForWrite() { _classManagerLock.releaseWriteLock(); }

    // Every subscription of the tree as an HTML table, every value
    // HTML-escaped. Never throws: a failure is logged and ends the table
    // early.
    void dump(std::ostream& ostr);

private:
    CCIMOMClassManager();
    CCIMOMClassManager(const CCIMOMClassManager&) = delete;
    CCIMOMClassManager& operator=(const CCIMOMClassManager&) = delete;

    void _build(WXNSmrPtr<IWexaRepository>& repository);
    WXNSmrPtr<CCIMOMClass> _createClass(WXNSmrPtr<IWexaClass> wexaClass,
                                        WXNSmrPtr<CCIMOMClass> parent);
    void _dumpSubscriberMap(std::ostream& ostr, const WXNString& instanceName,
                            WXNSmrPtr<CCIMOMFilterSubscriberMap> filterMap);

    WXNValMap<WXNString, WXNSmrPtr<CCIMOMClass> > _classMap;
    WXNReaderWriterLock _classManagerLock;

    static CCIMOMClassManager* _cimomClassManager;
};

#endif
