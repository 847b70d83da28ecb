#include "ClassDirectory.h"

#include "InstanceDirectory.h"

namespace qumo {
namespace pf {

ClassDirectory::ClassDirectory() : _hashDict(hashKeyWXNString, kBuckets) {}

void ClassDirectory::insert(const WXNString& className,
                            const WXNSmrPtr<InstanceDirectory>& instanceDirectory,
                            const WXNSmrPtr<Class>& classDeclaration)
{
    _hashDict.insert(WXNString::toUpperCase(className),
                     WXNSmrPtr<ClassDirectoryEntry>(
                         new ClassDirectoryEntry(instanceDirectory, classDeclaration)));
}

bool ClassDirectory::remove(const WXNString& className)
{
    return _hashDict.remove(WXNString::toUpperCase(className));
}

WXNSmrPtr<ClassDirectory::ClassDirectoryEntry> ClassDirectory::lookup(
    const WXNString& className) const
{
    WXNSmrPtr<ClassDirectoryEntry> entry;
    _hashDict.find(WXNString::toUpperCase(className), entry);
    return entry;
}

WXNSmrPtr<Class> ClassDirectory::lookupClassDeclaration(const WXNString& className) const
{
    WXNSmrPtr<ClassDirectoryEntry> entry = lookup(className);
    if (entry.IsNull())
        return WXNSmrPtr<Class>();
    return entry->ClassDeclaration;
}

WXNSmrPtr<InstanceDirectory> ClassDirectory::lookupInstanceDirectory(
    const WXNString& className) const
{
    WXNSmrPtr<ClassDirectoryEntry> entry = lookup(className);
    if (entry.IsNull())
        return WXNSmrPtr<InstanceDirectory>();
    return entry->InstanceDirectory;
}

Class::ClassList ClassDirectory::getClassDeclarations() const
{
    Class::ClassList result(new WXNValSlist<WXNSmrPtr<Class> >());
    WXNValMapIterator<WXNString, WXNSmrPtr<ClassDirectoryEntry> > it(_hashDict);
    while (it())
        result->append(it.value()->ClassDeclaration);
    return result;
}

}  // namespace pf
}  // namespace qumo
