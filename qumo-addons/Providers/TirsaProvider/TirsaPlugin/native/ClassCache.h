// ClassCache: the class definitions of the native provider a native
// session fronts, as a tree filed by namespace and class name (both without
// regard to case), each node linked to its superclass node and its
// subclass nodes. Beside the tree it lists, per namespace, the top-level
// classes: those directly under one of the object layer's root classes.
//
// No lock of its own: the session fills it once under its state lock and
// reads it afterwards. Class definitions are not owned.
#ifndef COM_VANTOR_PELK_TIRSA_NATIVE_CLASSCACHE_H
#define COM_VANTOR_PELK_TIRSA_NATIVE_CLASSCACHE_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"

namespace com::vantor::pelk::tirsa::native {

class ClassCache {
public:
    typedef std::vector<const api::ClassDef*> ClassVector;

    class Node {
    public:
        explicit Node(const api::ClassDef* classDef) : classDef(classDef) {}

        const api::ClassDef* getClass() const { return classDef; }
        const Node* getSuper() const { return super; }
        const ClassVector& getClassChildren() const { return classChildren; }
        const std::vector<Node*>& getNodeChildren() const { return nodeChildren; }

    private:
        friend class ClassCache;

        Node* super = nullptr;
        const api::ClassDef* classDef;
        ClassVector classChildren;
        std::vector<Node*> nodeChildren;
    };

    typedef std::map<std::string, Node, bexl::type::StringLessIgnoreCase> ClassMap;
    typedef std::map<std::string, ClassMap, bexl::type::StringLessIgnoreCase> NamespaceMap;

    class ClassPathsParentless {
    public:
        enum Filter { Invalid = 0, Element = 2, Association = 4, Indication = 8, Instance = 9 };
        typedef std::map<std::string, std::vector<Node*>, bexl::type::StringLessIgnoreCase>
            ClassPaths;

        // The kind of root class a class path or class names; Invalid for
        // any other class. The namespace part is not looked at.
        static Filter getFilter(const std::string& classPath);
        static Filter getFilter(const api::ClassDef& classDef);
        static bool isBase(const std::string& classPath) { return getFilter(classPath) != Invalid; }
        static bool isBase(const api::ClassDef& classDef) { return getFilter(classDef) != Invalid; }
        // The object layer's root class of that name (any case), whatever
        // the namespace; null for any other name.
        static const api::ClassDef* getIfSatisfied(const std::string& className,
                                                   const std::string& nameSpace);

        bool insert(Node* node);
        // Files the node when its superclass is a root class and it is not
        // one itself.
        bool insertIfSatisfied(Node* node);
        // The top-level classes of the namespace that the filter selects,
        // in insertion order.
        std::unique_ptr<std::vector<Node*> > findNodes(const std::string& nameSpace,
                                                       Filter filter) const;
        std::unique_ptr<ClassVector> findClasses(const std::string& nameSpace,
                                                 Filter filter) const;
        void clear() { classPaths.clear(); }

    private:
        ClassPaths classPaths;
    };

    ClassCache() = default;
    ~ClassCache();
    ClassCache(const ClassCache&) = delete;
    ClassCache& operator=(const ClassCache&) = delete;

    bool isInitialized() const { return initialized; }
    // Clearing the flag empties the cache.
    void setInitialized(bool value);

    // Files the class with its superclasses. Null for a class without a
    // namespace, and for a class already filed that has no subclass.
    Node* insert(const api::ClassDef& classDef);
    Node* findNode(const std::string& className, const std::string& nameSpace) const;
    Node* findNode(const api::ClassDef& classDef) const;
    const api::ClassDef* findClass(const std::string& className,
                                   const std::string& nameSpace) const;
    const ClassPathsParentless& getClassesParentless() const { return parentless; }

private:
    std::string namespaceOf(const api::ClassDef& classDef) const;
    // The map position of the class and whether it was new.
    std::pair<ClassMap::iterator, bool> insert(const api::ClassDef& classDef, Node* child);

    bool initialized = false;
    NamespaceMap nodes;
    ClassPathsParentless parentless;
};

}  // namespace com::vantor::pelk::tirsa::native

#endif
