// WSManCimInfo10: the CIM-binding information of DSP0227 requests.
#ifndef WSMANCIM_INFO10_H
#define WSMANCIM_INFO10_H

#include "WSManCimInfo.h"

class WSManCimInfo10 : public WSManCimInfo {
public:
    WSManCimInfo10();
    ~WSManCimInfo10() override;

    SOAPStringPtr getAssociationClassName() const override { return mptr_associationClassName; }
    void setAssociationClassName(const SOAPStringPtr& name) override { mptr_associationClassName = name; }
    SOAPStringPtr getRole() const override { return mptr_role; }
    void setRole(const SOAPStringPtr& role) override { mptr_role = role; }
    SOAPStringPtr getResultClassName() const override { return mptr_resultClassName; }
    void setResultClassName(const SOAPStringPtr& name) override { mptr_resultClassName = name; }
    SOAPStringPtr getResultRole() const override { return mptr_resultRole; }
    void setResultRole(const SOAPStringPtr& role) override { mptr_resultRole = role; }
    void setObjectEPR(const WXNSmrPtr<WSAddressingEPR>& epr) override { mptr_objectEpr = epr; }
    WXNSmrPtr<WSAddressingEPR> getObjectEPR() const override { return mptr_objectEpr; }
    WXNSmrPtr<WSManagementInfo> getObjectWsManInfo() const override { return mptr_objectWsManInfo; }
    void setObjectWsManInfo(const WXNSmrPtr<WSManagementInfo>& info) override { mptr_objectWsManInfo = info; }
    const WSManagementInfo::SelectorList& getObjectSelectorSet() const override;
    SOAPStringPtr getFromSelectorSet(const SOAPString& name) const override;
    void addIncludeResultProperty(const SOAPStringPtr& name) override;
    const std::set<SOAPString>& getIncludeResultPropertySet() const override { return m_resultProperty; }
    bool isAssociatedInstancesOperation() const override { return m_operation == 0; }
    bool isAssociationInstancesOperation() const override { return m_operation == 1; }
    void setOperation(int operation) override { m_operation = operation; }
    void setMethodName(const SOAPStringPtr& name) override { mptr_methodName = name; }
    SOAPStringPtr getMethodName() const override { return mptr_methodName; }
    void addInputParameter(const SOAPStringPtr& name, const SOAPStringPtr& value) override
    {
        m_inputParameterVector.push_back(std::make_pair(name, value));
    }
    const ParameterVector& getInputParameterVector() const override { return m_inputParameterVector; }
    void setMethodQName(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPQName> getMethodQName() const override { return mptr_methodQName; }
    void addEmbeddedInstanceParameter(const WXNSmrPtr<SOAPElement>& element) override
    {
        m_embeddedInstanceVector.push_back(element);
    }
    const ElementVector& getEmbeddedInstance() const override { return m_embeddedInstanceVector; }
    void addInputElement(const WXNSmrPtr<SOAPElement>& element) override { m_inputElementVector.push_back(element); }
    const ElementVector& getInputElementVector() const override { return m_inputElementVector; }
    void addPropertyEPR(const WXNSmrPtr<WSAddressingEPR>& epr) override { m_eprVector.push_back(epr); }
    const EprVector& getPropertyEPRVector() const override { return m_eprVector; }
    void addPropertyEmbeddedInst(const WXNSmrPtr<SOAPElement>& element) override
    {
        m_propertyEmbeddedInst.push_back(element);
    }
    const ElementVector& getPropertyEmbeddedInstVector() const override { return m_propertyEmbeddedInst; }

private:
    SOAPStringPtr mptr_associationClassName;
    SOAPStringPtr mptr_role;
    SOAPStringPtr mptr_resultClassName;
    SOAPStringPtr mptr_resultRole;
    SOAPStringPtr mptr_methodName;
    ParameterVector m_inputParameterVector;
    ElementVector m_embeddedInstanceVector;
    ElementVector m_inputElementVector;
    EprVector m_eprVector;
    ElementVector m_propertyEmbeddedInst;
    WXNSmrPtr<WSAddressingEPR> mptr_objectEpr;
    WXNSmrPtr<WSManagementInfo> mptr_objectWsManInfo;
    WSManagementInfo::SelectorList m_emptyList;
    std::set<SOAPString> m_resultProperty;
    WXNSmrPtr<SOAPQName> mptr_methodQName;
    int m_operation;
};

#endif
