// The callbacks of the role-mapping file reader (QumoRoleMappingManager).
// A "QumoRole" element's "name" sets the current role, "Users" and
// "Groups" set the current type, each "User" or "Group" makes an entry
// whose "Name", "Config" and "Authority" texts fill it, and whose end
// appends it to the shared list with the current role and type. Element
// and attribute names match without regard to letter case. Text of such an
// element before any entry ends the parse with the null-pointer exception
// of WXNSmrPtr. The callbacks always return true.
//
// One parse, one thread; the list is shared with the manager.
#ifndef QUMO_QUMOROLEMAPPING_ELEMENTHANDLER_H
#define QUMO_QUMOROLEMAPPING_ELEMENTHANDLER_H

#include "QumoRoleMappingEntity.h"
#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"

namespace qumo {

class QumoRoleMapping_ElementHandler : public WXNSAXElementHandler {
public:
    explicit QumoRoleMapping_ElementHandler(const QumoRoleMappingEntityList& list);
    ~QumoRoleMapping_ElementHandler() override;

    bool processStartElement(const WXNString& elementName,
                             const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& elementName,
                           const WXNXMLAttributeList& attributes) override;

    // The text element whose content is awaited; empties it.
    WXNString getCurrentElementName();
    void setNameValue(const WXNString& nameValue);
    void setAuthorityValue(const WXNString& authorityValue);
    void setConfigValue(const WXNString& rConfigValue);

private:
    WXNString m_sCurrentRole;
    security::ILDAPRoleMappingEntity::RoleMappingType m_iCurrentMappingType;
    WXNString m_sCurrentElementName;
    WXNSmrPtr<QumoRoleMappingEntity> m_pCurrentRoleMappingEntity;
    QumoRoleMappingEntityList m_pRoleMappingEntityList;
};

class QumoRoleMapping_BodyHandler : public WXNSAXBodyHandler {
public:
    // The element handler is not owned and must outlive the parse.
    explicit QumoRoleMapping_BodyHandler(QumoRoleMapping_ElementHandler* elementHandler);

    bool processBody(const WXNString& body) override;

private:
    QumoRoleMapping_ElementHandler* m_pElementHandler;
};

}  // namespace qumo

#endif
