// qumo::pf::Class: the record of one CIM class a framework provider serves:
// name, place in the provider's class tree, association flag and the three
// callbacks through which the framework asks the provider for instances.
//
// Records are shared through WXNSmrPtr; a record and its subclasses point
// at each other, so a linked tree is released only when unlinked. Built and
// linked by the provider's start-up code, then only read: no lock.
#ifndef QUMO_PF_CLASS_H
#define QUMO_PF_CLASS_H

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {

class Context;
class Instance;

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<Instance> > > InstanceList;

class Class {
public:
    typedef WXNSmrPtr<Class> ClassPtr;
    typedef WXNSmrPtr<WXNValSlist<ClassPtr> > ClassList;

    typedef InstanceList (*CreateAllInstancesFunc)();
    typedef WXNSmrPtr<Instance> (*CreateInstanceFunc)();
    // (source path, namespace, context, handled, result class name); the
    // callback sets handled when it answered the request itself.
    typedef WXNObjectList (*AssociatorsFunc)(const WXNInstanceName& sourcePath,
                                             const WXNString& nameSpace, Context* context,
                                             bool& handled, const WXNString& resultClass);

    Class(const WXNString& className, CreateAllInstancesFunc createAllInstances,
          CreateInstanceFunc createInstance, bool isAssociation, AssociatorsFunc associators);
    // Shares the base class and the subclass list of rhs.
    Class(const Class& rhs) = default;
    Class& operator=(const Class& rhs) = default;

    const WXNString& getClassName() const { return _className; }
    bool isAssociation() const { return _isAssociation; }

    void setBaseClass(const ClassPtr& baseClass) { _baseClass = baseClass; }
    ClassPtr getBaseClass() const { return _baseClass; }

    // Appends a direct subclass; duplicates are not checked.
    void setChildClass(const ClassPtr& childClass);
    // The shared list itself: changes through it are seen by the class.
    ClassList getChildClasses() const { return _childClasses; }

    // Null (not an empty list) without an enumeration callback.
    InstanceList createAllInstances() const;
    // Null without a factory callback.
    WXNSmrPtr<Instance> createInstance() const;
    // Null without a callback, leaving handled as it was.
    WXNObjectList associators(const WXNInstanceName& sourcePath, const WXNString& nameSpace,
                              Context* context, bool& handled,
                              const WXNString& resultClass) const;
    // Instances are found through the instance manager: always null.
    WXNSmrPtr<Instance> getInstance(const WXNInstanceName& path) const;

    // Every descendant, depth first, each after its own descendants
    // (A{B{C},D} gives C, B, D), preceded by a copy of this record when
    // includeSelf is true. No guard against cycles.
    ClassList getDeepChildClasses(bool includeSelf) const;

private:
    static void appendDescendants(const Class& cls, WXNValSlist<ClassPtr>& out);

    WXNString _className;
    ClassPtr _baseClass;
    ClassList _childClasses;
    bool _isAssociation;
    CreateAllInstancesFunc _createAllInstances;
    CreateInstanceFunc _createInstance;
    AssociatorsFunc _associators;
};

}  // namespace pf
}  // namespace qumo

#endif
