// qumo::pf::ClassDirectory: the instance manager's table from class name
// (without regard to case) to class record and instance directory.
//
// Entries share the records and directories they hold. Changes only when
// a class is registered; no lock.
#ifndef QUMO_PF_CLASS_DIRECTORY_H
#define QUMO_PF_CLASS_DIRECTORY_H

#include "Class.h"
#include "InstanceDirectory.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {

class ClassDirectory {
public:
    class ClassDirectoryEntry {
    public:
        ClassDirectoryEntry(const WXNSmrPtr<InstanceDirectory>& instanceDirectory,
                            const WXNSmrPtr<Class>& classDeclaration)
            : InstanceDirectory(instanceDirectory), ClassDeclaration(classDeclaration) {}

        WXNSmrPtr<qumo::pf::InstanceDirectory> InstanceDirectory;
        WXNSmrPtr<Class> ClassDeclaration;
    };

    ClassDirectory();
    ClassDirectory(const ClassDirectory&) = delete;
    ClassDirectory& operator=(const ClassDirectory&) = delete;

    // Replaces an entry of the same name in any letter case.
    void insert(const WXNString& className, const WXNSmrPtr<InstanceDirectory>& instanceDirectory,
                const WXNSmrPtr<Class>& classDeclaration);
    bool remove(const WXNString& className);

    // Null when the class is not registered.
    WXNSmrPtr<Class> lookupClassDeclaration(const WXNString& className) const;
    WXNSmrPtr<InstanceDirectory> lookupInstanceDirectory(const WXNString& className) const;

    // A new list, in the table's bucket order.
    Class::ClassList getClassDeclarations() const;

private:
    static const uint32_t kBuckets = 150;

    WXNSmrPtr<ClassDirectoryEntry> lookup(const WXNString& className) const;

    WXNValMap<WXNString, WXNSmrPtr<ClassDirectoryEntry> > _hashDict;
};

}  // namespace pf
}  // namespace qumo

#endif
