// WexaProviderList: the node of one registered class in its namespace's
// class tree: names, base and child classes, own and inherited property and
// method definitions, the class qualifiers, the providers serving exactly
// this class, and the class view (CWexaClass) it hands out.
//
// A node keeps its base and its children alive; nothing removes a node and
// the trees live as long as the manager (see
// WexaProviderClassList::releaseNodes). Built on the start-up thread while
// registrations are read; afterwards only read, by any thread, without
// locks. Lists handed out are shared, not copied: callers must not change
// them.
#ifndef WEXA_PROVIDER_LIST_H
#define WEXA_PROVIDER_LIST_H

#include "IMethodDef.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "ProvListQualified.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaProviderInfo.h"

class WexaProviderList : public qumo::ProvListQualified {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> > > PropertyDefList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::IMethodDef> > > MethodDefList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderList> > > ClassList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;

    // Every definition must be a qumo::ProvListPropertyDef or
    // qumo::ProvListMethodDef (fatal assertion otherwise); this class
    // becomes their class of origin. Throws as ProvListQualified does.
    WexaProviderList(const WXNString& className, const WXNString& nameSpace,
                     const PropertyDefList& propertyDefs, const MethodDefList& methodDefs,
                     const WexaProviderPluginManagerSaxQualifierList& qualifierRecords);
    ~WexaProviderList() override;

    const WXNString& getClassName() const { return _className; }
    const WXNString& getNamespace() const { return _nameSpace; }
    WXNSmrPtr<WexaProviderList> getBaseClass() const { return _baseClass; }
    // Fails with WXNSmrPtr's null-pointer exception for a root class.
    WXNString getBaseClassName() const;
    ClassList getChildClasses() const { return _childClasses; }
    ProviderList getProviderList() const { return _providerList; }
    PropertyDefList getPropertyDefs(bool inherited) const;
    MethodDefList getMethodDefs(bool inherited) const;
    WXNSmrPtr<IWexaClass> getClassDef() const;

    // Links the base (null: a root class) once and computes the deep lists:
    // own definitions first, then the base's not overridden (names compared
    // without regard to letter case); an overriding definition inherits the
    // qualifiers of the one it overrides.
    void setBaseClass(const WXNSmrPtr<WexaProviderList>& baseClass);
    void addChildClass(const WXNSmrPtr<WexaProviderList>& childClass);
    void addProvider(const WXNSmrPtr<WexaProviderInfo>& provider);

private:
    friend class WexaProviderClassList;

    WexaProviderList(const WexaProviderList&);
    WexaProviderList& operator=(const WexaProviderList&);

    void _unlink();

    const WXNString _className;
    const WXNString _nameSpace;
    WXNSmrPtr<WexaProviderList> _baseClass;
    ClassList _childClasses;
    PropertyDefList _localPropertyDefs;
    PropertyDefList _deepPropertyDefs;
    MethodDefList _localMethodDefs;
    MethodDefList _deepMethodDefs;
    ProviderList _providerList;
    WXNSmrPtr<IWexaClass> _thisClass;
};

#endif
