#include "com/vantor/pelk/tirsa/framework/ClassDirectory.h"

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const ClassDirectory::CLASS_NAME = "ClassDirectory";

ClassDirectory::~ClassDirectory() {}

void ClassDirectory::insert(const api::ClassDef& classDef, bool isAssociation)
{
    FW_MARKER("insert()");
    const std::string& className = classDef.getName();
    if (_hashDict.find(className) != _hashDict.end())
        throw FrameworkException(FRAMEWORK_CLASS_ALREADY_REGISTERED_EXCEPTION);
    _hashDict.emplace(className, ClassDirectoryEntry(
                                     InstanceDirectory::createInstanceDirectory(isAssociation),
                                     classDef));
}

bool ClassDirectory::remove(const std::string& className)
{
    FW_MARKER("remove()");
    return _hashDict.erase(className) != 0;
}

const api::ClassDef* ClassDirectory::lookupClassDefinition(const std::string& className) const
{
    FW_MARKER("lookupClassDefinition()");
    const auto found = _hashDict.find(className);
    return found == _hashDict.end() ? nullptr : &found->second.getClassDefinition();
}

ClassDirectory::InstanceDirectoryRef ClassDirectory::lookupInstanceDirectory(
    const std::string& className) const
{
    FW_MARKER("lookupInstanceDirectory()");
    const auto found = _hashDict.find(className);
    return found == _hashDict.end() ? InstanceDirectoryRef()
                                    : found->second.getInstanceDirectory();
}

void ClassDirectory::getClassDefinitions(std::vector<const api::ClassDef*>& classDefs) const
{
    FW_MARKER("getClassDefinitions()");
    for (const auto& entry : _hashDict)
        classDefs.push_back(&entry.second.getClassDefinition());
}

void ClassDirectory::unregisterAllAssociations()
{
    FW_MARKER("unregisterAllAssociations()");
    for (const auto& entry : _hashDict) {
        ListInstanceDirectory* list =
            dynamic_cast<ListInstanceDirectory*>(entry.second.getInstanceDirectory().get());
        if (list != nullptr)
            list->unregisterAllAssociations();
    }
}

}  // namespace com::vantor::pelk::tirsa::framework
