#include "com/vantor/pelk/tirsa/api/base/StaticClassDefSession.h"

#include <set>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const StaticClassDefSession::CLASS_NAME = "StaticClassDefSession";

StaticClassDefSession::StaticClassDefSession(const std::string& instName,
                                             const std::string& sessionId,
                                             const bexl::io::Properties& configData,
                                             const std::string& persistPath)
    : AnyClassDefSession(instName, sessionId, configData, persistPath)
{
}

StaticClassDefSession::~StaticClassDefSession() {}

void StaticClassDefSession::getClassDefs(ClassDefVector& classdefs) const
{
    StackTrack mark("getClassDefs()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    ClassRegVector regLists;
    getClassRegistrars(regLists);
    // By class name alone: the same name in two namespaces counts once.
    std::set<std::string> storedNames;
    std::set<std::string> abstractNames;
    ClassDefVector abstractTypes;
    for (const api::meta::ClassRegistrar* head : regLists) {
        for (const api::meta::ClassRegistrar* reg = head; reg != nullptr; reg = reg->initNext) {
            for (const api::ClassDef* d = &reg->getClass(); d != nullptr; d = d->findSuperClass()) {
                if (d->isAbstract()) {
                    if (abstractNames.insert(d->getName()).second)
                        abstractTypes.push_back(d);
                } else if (storedNames.insert(d->getName()).second) {
                    classdefs.push_back(d);
                }
            }
        }
    }
    for (const api::ClassDef* d : abstractTypes)
        if (storedNames.insert(d->getName()).second)
            classdefs.push_back(d);
}

}  // namespace com::vantor::pelk::tirsa::api::base
