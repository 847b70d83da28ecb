// com::vantor::pelk::tirsa::framework::ClassDirectory: the classes a
// provider has registered with its instance manager, by short class name
// without regard to case, each with its class definition (not owned; it
// outlives the entry) and its instance directory. No lock of its own:
// callers hold the session lock.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_CLASSDIRECTORY_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_CLASSDIRECTORY_H

#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/framework/InstanceDirectory.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::framework {

class ClassDirectory : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "ClassDirectory"
    typedef bexl::mem::RcoRef<ClassDirectory> ClassDirectoryRef;
    typedef InstanceDirectory::InstanceDirectoryRef InstanceDirectoryRef;

    class ClassDirectoryEntry {
    public:
        ClassDirectoryEntry(const InstanceDirectoryRef& instanceDirectory,
                            const api::ClassDef& classDefinition)
            : _myInstanceDirectoryRef(instanceDirectory), _myClassDefinition(&classDefinition)
        {
        }
        const InstanceDirectoryRef& getInstanceDirectory() const
        {
            return _myInstanceDirectoryRef;
        }
        const api::ClassDef& getClassDefinition() const { return *_myClassDefinition; }

    private:
        InstanceDirectoryRef _myInstanceDirectoryRef;
        const api::ClassDef* _myClassDefinition;
    };

    ClassDirectory() = default;

    // FrameworkException 101 when the name is there already (in any case).
    void insert(const api::ClassDef& classDef, bool isAssociation);
    bool remove(const std::string& className);
    const api::ClassDef* lookupClassDefinition(const std::string& className) const;
    InstanceDirectoryRef lookupInstanceDirectory(const std::string& className) const;
    // Appends, in case-insensitive order of the names.
    void getClassDefinitions(std::vector<const api::ClassDef*>& classDefs) const;
    void unregisterAllAssociations();

protected:
    ~ClassDirectory() override;

private:
    std::map<std::string, ClassDirectoryEntry, bexl::type::StringLessIgnoreCase> _hashDict;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
