// WSManCimInfo: the CIM-binding (DSP0227) content of one request: the
// association filter with its source reference, the input of a custom
// method, and the reference-valued and embedded-instance properties of a
// Create body. Owned through WXNSmrPtr; one message, one thread.
#ifndef WSMANCIM_INFO_H
#define WSMANCIM_INFO_H

#include <set>
#include <utility>
#include <vector>

#include "SOAPElement.h"
#include "SOAPQName.h"
#include "SOAPTypes.h"
#include "WSAddressingEPR.h"
#include "WSManagementInfo.h"

class WSManCimInfo {
public:
    typedef std::vector<std::pair<SOAPStringPtr, SOAPStringPtr> > ParameterVector;
    typedef std::vector<WXNSmrPtr<SOAPElement> > ElementVector;
    typedef std::vector<WXNSmrPtr<WSAddressingEPR> > EprVector;

    virtual ~WSManCimInfo() {}

    virtual SOAPStringPtr getAssociationClassName() const = 0;
    virtual void setAssociationClassName(const SOAPStringPtr& name) = 0;
    virtual SOAPStringPtr getRole() const = 0;
    virtual void setRole(const SOAPStringPtr& role) = 0;
    virtual SOAPStringPtr getResultClassName() const = 0;
    virtual void setResultClassName(const SOAPStringPtr& name) = 0;
    virtual SOAPStringPtr getResultRole() const = 0;
    virtual void setResultRole(const SOAPStringPtr& role) = 0;
    virtual void setObjectEPR(const WXNSmrPtr<WSAddressingEPR>& epr) = 0;
    virtual WXNSmrPtr<WSAddressingEPR> getObjectEPR() const = 0;
    virtual WXNSmrPtr<WSManagementInfo> getObjectWsManInfo() const = 0;
    virtual void setObjectWsManInfo(const WXNSmrPtr<WSManagementInfo>& info) = 0;
    virtual const WSManagementInfo::SelectorList& getObjectSelectorSet() const = 0;
    virtual SOAPStringPtr getFromSelectorSet(const SOAPString& name) const = 0;
    virtual void addIncludeResultProperty(const SOAPStringPtr& name) = 0;
    virtual const std::set<SOAPString>& getIncludeResultPropertySet() const = 0;
    virtual bool isAssociatedInstancesOperation() const = 0;
    virtual bool isAssociationInstancesOperation() const = 0;
    virtual void setOperation(int operation) = 0;
    virtual void setMethodName(const SOAPStringPtr& name) = 0;
    virtual SOAPStringPtr getMethodName() const = 0;
    virtual void addInputParameter(const SOAPStringPtr& name, const SOAPStringPtr& value) = 0;
    virtual const ParameterVector& getInputParameterVector() const = 0;
    // A name without prefix gets a random one, written into the name itself.
    virtual void setMethodQName(const WXNSmrPtr<SOAPQName>& name) = 0;
    virtual WXNSmrPtr<SOAPQName> getMethodQName() const = 0;
    virtual void addEmbeddedInstanceParameter(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual const ElementVector& getEmbeddedInstance() const = 0;
    virtual void addInputElement(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual const ElementVector& getInputElementVector() const = 0;
    virtual void addPropertyEPR(const WXNSmrPtr<WSAddressingEPR>& epr) = 0;
    virtual const EprVector& getPropertyEPRVector() const = 0;
    virtual void addPropertyEmbeddedInst(const WXNSmrPtr<SOAPElement>& element) = 0;
    virtual const ElementVector& getPropertyEmbeddedInstVector() const = 0;
};

#endif
