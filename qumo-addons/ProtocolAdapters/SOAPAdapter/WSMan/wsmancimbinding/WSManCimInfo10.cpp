#include "WSManCimInfo10.h"

#include "WSManUtil.h"

WSManCimInfo10::WSManCimInfo10() : m_operation(-1) {}

WSManCimInfo10::~WSManCimInfo10() {}

const WSManagementInfo::SelectorList& WSManCimInfo10::getObjectSelectorSet() const
{
    return mptr_objectWsManInfo.IsNull() ? m_emptyList : mptr_objectWsManInfo->getSelectors();
}

SOAPStringPtr WSManCimInfo10::getFromSelectorSet(const SOAPString& name) const
{
    return mptr_objectWsManInfo.IsNull() ? SOAPStringPtr() : mptr_objectWsManInfo->getFromSelectorSet(name);
}

void WSManCimInfo10::addIncludeResultProperty(const SOAPStringPtr& name)
{
    if (!name.IsNull())
        m_resultProperty.insert(*name);
}

void WSManCimInfo10::setMethodQName(const WXNSmrPtr<SOAPQName>& name)
{
    if (!name.IsNull() && (name->getPrefix().IsNull() || name->getPrefix()->empty()))
        name->setPrefix(WSManUtil::generateRandonPrefix());
    mptr_methodQName = name;
}
