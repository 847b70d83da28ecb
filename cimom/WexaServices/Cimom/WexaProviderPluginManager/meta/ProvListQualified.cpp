#include "ProvListQualified.h"

#include "CI_Exception.h"
#include "ProvListQualifier.h"
#include "ProvListQualifierIterator.h"
#include "SlistSmrPtrIterator.h"
#include "VectorIterator.h"

namespace qumo {

ProvListQualified::ProvListQualified(const WexaProviderPluginManagerSaxQualifierList& records,
                                     const ProvListQualified* parent)
    : qualifiers(new WXNValSlist<WXNSmrPtr<IQualifier> >()), parent(parent)
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> > it(records);
    while (it()) {
        WXNSmrPtr<IQualifier> qualifier(
            new ProvListQualifier(it.key()->_qualifierName, it.key()->_values));
        qualifiers->append(qualifier);
        qualifierNames.push_back(qualifier->getDefinition().getName());
    }
}

ProvListQualified::~ProvListQualified() {}

void ProvListQualified::setParent(const ProvListQualified* inParent)
{
    parent = inParent;
}

StringIteratorRef ProvListQualified::implGetQualifierNames(bool inherited) const
{
    if (!inherited)
        return localGetQualifierNames();
    return StringIteratorRef(new ProvListQualifierNameIterator(implGetQualifiers(true)));
}

IQualifierIteratorRef ProvListQualified::implGetQualifiers(bool inherited) const
{
    if (!inherited)
        return localGetQualifiers();
    return IQualifierIteratorRef(new ProvListQualifierDeepIterator(*this));
}

const IQualifier* ProvListQualified::implFindQualifier(const WXNString& name,
                                                       bool inherited) const
{
    const IQualifier* found = localFindQualifier(name);
    if (found == nullptr && inherited && parent != nullptr)
        found = parent->implFindQualifier(name, true);
    return found;
}

void ProvListQualified::implSetClassOrigin(const WXNSmrPtr<IWexaClass>& originClass)
{
    WXNValSlistIterator<WXNSmrPtr<IQualifier> > it(*qualifiers);
    while (it()) {
        ProvListQualifier* qualifier = dynamic_cast<ProvListQualifier*>(it.key().Get());
        CI_ASSERT(qualifier != nullptr);
        qualifier->setClassOrigin(originClass);
    }
}

StringIteratorRef ProvListQualified::localGetQualifierNames() const
{
    return StringIteratorRef(new VectorIterator<WXNString>(qualifierNames));
}

IQualifierIteratorRef ProvListQualified::localGetQualifiers() const
{
    return IQualifierIteratorRef(new SlistSmrPtrIterator<IQualifier>(qualifiers));
}

const IQualifier* ProvListQualified::localFindQualifier(const WXNString& name) const
{
    WXNValSlistIterator<WXNSmrPtr<IQualifier> > it(*qualifiers);
    while (it()) {
        if (it.key()->getDefinition().getName().equalsIgnoreCase(name))
            return it.key().Get();
    }
    return nullptr;
}

}  // namespace qumo
