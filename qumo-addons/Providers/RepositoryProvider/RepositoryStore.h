// RepositoryStore: the persistent instance table of the repository class
// QUMO_Repository. Each stored instance is kept in memory, filed under the
// local model path of its name, and written to one XML file of its own in
// one directory, named after the SHA-1 of that key, readable by the owner
// only. The directory is read back when the store is built.
//
// Ownership: the store shares the callers' objects (no copies) and hands the
// stored objects themselves back. The provider context must outlive it.
// Thread-safety: every public operation takes the store's one lock; the
// operations named unlocked... expect the caller to hold it.
// Errors: public operations return 0 on success, 1 not found or already
// stored (or, for getInstances, an unknown class), 2 a missing argument,
// 3 table full; file failures throw RepositoryException and leave the table
// as it was before the call.
#ifndef REPOSITORY_STORE_H
#define REPOSITORY_STORE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CI_Mutex.h"
#include "CI_String.h"
#include "IProviderContext.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaRepository.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class RepositoryStore {
public:
    typedef std::map<std::string, WXNSmrPtr<IWexaObject> > InstanceMap_t;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > ObjectList;

    // Reads the settings and every "*.xml" file of the directory; a file
    // that cannot be read is logged and skipped.
    explicit RepositoryStore(qumo::IProviderContext& context);
    // The lock is never held when the store goes away.
    ~RepositoryStore() noexcept;
    RepositoryStore(const RepositoryStore&) = delete;
    RepositoryStore& operator=(const RepositoryStore&) = delete;

    uint32_t hasInstance(WXNSmrPtr<IWexaTransaction>& txn,
                         const WXNSmrPtr<IWexaInstanceName>& name, WXNSmrPtr<bool>& result);
    uint32_t getInstance(WXNSmrPtr<IWexaTransaction>& txn,
                         const WXNSmrPtr<IWexaInstanceName>& name, WXNSmrPtr<IWexaObject>& result);
    // Stored instances of the namespace whose class is the class or one of
    // its subclasses, in key order. Instances of other namespaces or of
    // classes that namespace does not know are left out.
    uint32_t getInstances(WXNSmrPtr<IWexaTransaction>& txn, WXNSmrPtr<WXNString> nameSpace,
                          WXNSmrPtr<WXNString> className, ObjectList& results);
    uint32_t addInstance(WXNSmrPtr<IWexaTransaction>& txn, const WXNSmrPtr<IWexaObject>& object);
    uint32_t removeInstance(WXNSmrPtr<IWexaTransaction>& txn,
                            const WXNSmrPtr<IWexaInstanceName>& name);
    uint32_t replaceInstance(WXNSmrPtr<IWexaTransaction>& txn,
                             const WXNSmrPtr<IWexaObject>& object);

    // Empties the table; the files stay.
    uint32_t dontUseThisPurge(WXNSmrPtr<IWexaTransaction>& txn);
    // Unlinks every "*.xml" file of the directory; the table stays.
    uint32_t dontUseThisDelete(WXNSmrPtr<IWexaTransaction>& txn);
    // Reads the directory again over the table.
    uint32_t dontUseThisRevert(WXNSmrPtr<IWexaTransaction>& txn);

    void revertInMemory();
    // reposDirName + "/" + fileName.
    std::string absFileName(const std::string& fileName) const;

    const WXNString& reposDirName() const { return _reposDirName; }
    uint32_t curInstanceCount() const;
    uint32_t maxInstanceCount() const { return _maxInstanceCount; }

private:
    bool unlockedHasInstance(const std::string& key) const;
    bool unlockedAddInstance(const WXNSmrPtr<IWexaObject>& inst, bool persist);
    bool unlockedRemoveInstance(const std::string& key);
    void unlockedAddInstanceFile(const WXNSmrPtr<IWexaObject>& inst) const;
    void unlockedReadInstanceFile(const WXNString& path);
    void unlockedRemoveInstanceFile(const WXNString& path) const;
    // Every file of the directory matching the pattern, in iterator order.
    std::vector<CI_String> unlockedListFiles(const char* pattern) const;
    // Reads one file during a revert; a file that cannot be read is logged
    // and skipped so that one bad file does not cost the rest.
    void unlockedReadOrSkip(const CI_String& path);
    std::string pathOfKey(const std::string& key) const;
    void construct();

    qumo::IProviderContext& _context;
    InstanceMap_t _elements;
    CI_Mutex _repositoryLock;
    WXNString _reposDirName;
    uint32_t _curInstanceCount;
    uint32_t _maxInstanceCount;
};

#endif
