// CWexaClass: the IWexaClass view of one registered class node
// (WexaProviderList): names, place in the tree, property and method
// definitions with their qualifiers. Property, method and parameter names
// are matched exactly; qualifier names without regard to letter case.
//
// The node owns this view and outlives it (the class trees live as long as
// the manager); the definitions handed out belong to the nodes. Built on
// the start-up thread, then only read, by any thread; hasFullMetadata's
// cache is safe to fill from several threads at once.
#ifndef CWEXA_CLASS_H
#define CWEXA_CLASS_H

#include <atomic>
#include <vector>

#include "IMethodDef.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaClass.h"

class WexaProviderList;

class CWexaClass : public IWexaClass {
public:
    explicit CWexaClass(const WexaProviderList* providerList);
    ~CWexaClass() override;

    StringIteratorRef getQualifierNames(bool inherited) const override;
    IQualifierIteratorRef getQualifiers(bool inherited) const override;
    const qumo::IQualifier* findQualifier(const WXNString& name, bool inherited) const override;
    WXNString getName() const override;
    WXNString getNamespace() const override;
    WXNSmrPtr<IWexaClass> getBaseClass() const override;
    // A new list: the direct base first, the root last; empty for a root.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getClassHierarchy() override;
    // A new list of the direct subclasses; null when there are none.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > getChildClasses() override;
    StringIteratorRef getPropertyDefNames(bool inherited) const override;
    IPropertyDefIteratorRef getPropertyDefs(bool inherited) const override;
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name,
                                              bool inherited) const override;
    StringIteratorRef getMethodDefNames(bool inherited) const override;
    IMethodDefIteratorRef getMethodDefs(bool inherited) const override;
    const qumo::IMethodDef* findMethodDef(const WXNString& name, bool inherited) const override;
    // Same name and namespace (exact) here or along the bases.
    bool isA(const IWexaClass& testBaseClass) const override;
    // True when the class has, own or inherited, a property, a method or a
    // qualifier.
    bool hasFullMetadata() const override;

    // Called by the node once its deep lists are complete.
    void captureDeepNames();

private:
    CWexaClass(const CWexaClass&);
    CWexaClass& operator=(const CWexaClass&);

    const WexaProviderList* const _providerList;
    std::vector<WXNString> localPropertyDefNames;
    std::vector<WXNString> deepPropertyDefNames;
    std::vector<WXNString> localMethodDefNames;
    std::vector<WXNString> deepMethodDefNames;
    mutable std::atomic<bool> _hasFullMetadata;
    mutable std::atomic<bool> _isFullMetadataSet;
};

#endif
