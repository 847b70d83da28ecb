#include "native/ClassCache.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"

namespace com::vantor::pelk::tirsa::native {

namespace {

using bexl::type::StringOps;
typedef ClassCache::ClassPathsParentless Paths;

bool named(const std::string& name, const api::ClassDef& root)
{
    return StringOps::compareIgnoreCase(name, root.getName()) == 0;
}

}  // namespace

Paths::Filter Paths::getFilter(const std::string& classPath)
{
    std::string name;
    std::string nameSpace;
    api::ClassDef::parseFqName(classPath, name, nameSpace);
    if (named(name, api::Instance::classDef()))
        return Element;
    if (named(name, api::Indication::classDef()))
        return Indication;
    if (named(name, api::Association::classDef()))
        return Association;
    return Invalid;
}

Paths::Filter Paths::getFilter(const api::ClassDef& classDef)
{
    return getFilter(classDef.getFqName());
}

const api::ClassDef* Paths::getIfSatisfied(const std::string& className, const std::string&)
{
    for (const api::ClassDef* root :
         {&api::Instance::classDef(), &api::Indication::classDef(), &api::Association::classDef()})
        if (named(className, *root))
            return root;
    return nullptr;
}

bool Paths::insert(Node* node)
{
    classPaths[node->getClass()->getNamespace()].push_back(node);
    return true;
}

bool Paths::insertIfSatisfied(Node* node)
{
    const api::ClassDef& cls = *node->getClass();
    if (isBase(cls))
        return false;
    const api::ClassDef* super = cls.findSuperClass();
    if (super == nullptr || !isBase(*super))
        return false;
    return insert(node);
}

std::unique_ptr<std::vector<ClassCache::Node*> > Paths::findNodes(const std::string& nameSpace,
                                                                 Filter filter) const
{
    std::unique_ptr<std::vector<Node*> > selected(new std::vector<Node*>);
    const auto found = classPaths.find(nameSpace);
    if (found == classPaths.end())
        return selected;
    for (Node* node : found->second) {
        bool take = filter == Instance;
        if (!take && filter != Invalid && node->getSuper() != nullptr)
            take = getFilter(*node->getSuper()->getClass()) == filter;
        if (take)
            selected->push_back(node);
    }
    return selected;
}

std::unique_ptr<ClassCache::ClassVector> Paths::findClasses(const std::string& nameSpace,
                                                            Filter filter) const
{
    std::unique_ptr<ClassVector> classes(new ClassVector);
    const std::unique_ptr<std::vector<Node*> > nodes = findNodes(nameSpace, filter);
    for (const Node* node : *nodes)
        classes->push_back(node->getClass());
    return classes;
}

ClassCache::~ClassCache()
{
    initialized = false;
}

void ClassCache::setInitialized(bool value)
{
    if (!value) {
        nodes.clear();
        parentless.clear();
    }
    initialized = value;
}

std::pair<ClassCache::ClassMap::iterator, bool> ClassCache::insert(const api::ClassDef& classDef,
                                                                  Node* child)
{
    ClassMap& classes = nodes[namespaceOf(classDef)];
    const auto placed = classes.emplace(classDef.getName(), Node(&classDef));
    Node* self = &placed.first->second;
    bool linkedUp = false;
    if (placed.second) {
        if (const api::ClassDef* super = classDef.findSuperClass()) {
            self->super = &insert(*super, self).first->second;
            parentless.insertIfSatisfied(self);
            linkedUp = true;
        }
    }
    if (child != nullptr) {
        if (!linkedUp)
            child->super = self;
        self->nodeChildren.push_back(child);
        self->classChildren.push_back(child->classDef);
    }
    return placed;
}

ClassCache::Node* ClassCache::insert(const api::ClassDef& classDef)
{
    if (classDef.isAbstract())
        return nullptr;
    const auto placed = insert(classDef, nullptr);
    Node* node = &placed.first->second;
    if (placed.second || !node->classChildren.empty())
        return node;
    return nullptr;
}

ClassCache::Node* ClassCache::findNode(const std::string& className,
                                       const std::string& nameSpace) const
{
    const auto classes = nodes.find(nameSpace);
    if (classes == nodes.end())
        return nullptr;
    const auto node = classes->second.find(className);
    if (node == classes->second.end())
        return nullptr;
    return const_cast<Node*>(&node->second);
}

ClassCache::Node* ClassCache::findNode(const api::ClassDef& classDef) const
{
    return findNode(classDef.getName(), namespaceOf(classDef));
}

// A class without a namespace (the root classes) is filed under the first
// namespace key: it enters only as the superclass of a class already
// filed, so the map has one then.
std::string ClassCache::namespaceOf(const api::ClassDef& classDef) const
{
    if (!classDef.isAbstract())
        return classDef.getNamespace();
    return nodes.empty() ? std::string() : nodes.begin()->first;
}

const api::ClassDef* ClassCache::findClass(const std::string& className,
                                           const std::string& nameSpace) const
{
    const Node* node = findNode(className, nameSpace);
    return node == nullptr ? nullptr : node->getClass();
}

}  // namespace com::vantor::pelk::tirsa::native
