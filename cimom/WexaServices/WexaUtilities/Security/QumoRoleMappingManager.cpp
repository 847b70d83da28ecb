#include "QumoRoleMappingManager.h"

#include <fstream>
#include <iostream>

#include "QumoRoleMappingHelper.h"
#include "QumoRoleMapping_ElementHandler.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNSAX.h"

namespace qumo {

namespace {

typedef security::ILDAPRoleMappingEntity Entity;
typedef WXNValSlistIterator<WXNSmrPtr<QumoRoleMappingEntity> > EntityIterator;

const char Who[] = "QumoRoleMappingManager";
const char ParseFailure[] = "Exception occured during parse the role mapping file: ";

void readerWarning(const WXNString& text)
{
    QumoSecurityHelper::log(text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

void changeWarning(const WXNString& text)
{
    QumoSecurityHelper::log("QUMO", text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

const char* mappingTypeText(Entity::RoleMappingType type)
{
    switch (type) {
    case Entity::GROUP:
        return "Group Mapping";
    case Entity::USER:
        return "User Mapping";
    default:
        return "Unknown Mapping";
    }
}

}  // namespace

std::mutex QumoRoleMappingManager::_createLock;
std::atomic<QumoRoleMappingManager*> QumoRoleMappingManager::_instance(nullptr);

QumoRoleMappingManager::QumoRoleMappingManager()
    : m_pRoleMappingEntityList(new WXNValSlist<WXNSmrPtr<QumoRoleMappingEntity> >())
{
    initializeRoleMaps();
}

QumoRoleMappingManager* QumoRoleMappingManager::getInstance()
{
    // A lock rather than a once-flag: a constructor that throws must leave
    // the next caller free to try again (a throwing call_once hangs under TSan).
    QumoRoleMappingManager* current = _instance.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    std::lock_guard<std::mutex> guard(_createLock);
    if (_instance.load(std::memory_order_relaxed) == nullptr)
        _createInstance();
    return _instance.load(std::memory_order_relaxed);
}

void QumoRoleMappingManager::_createInstance()
{
    _instance.store(new QumoRoleMappingManager(), std::memory_order_release);
}

void QumoRoleMappingManager::initializeRoleMaps()
{
    const WXNString path = QumoRoleMappingHelper::getRoleMappingFilePath();
    if (path.isNull()) {
        readerWarning("No role mapping file is read: the configuration directory "
                      "(PELK_QUMO_DIR_CONFIG) is not set");
        return;
    }
    std::ifstream in(path.buffer());
    if (!in.is_open())
        readerWarning("Could not open '" + path);
    try {
        QumoRoleMapping_ElementHandler elements(m_pRoleMappingEntityList);
        QumoRoleMapping_BodyHandler bodies(&elements);
        WXNSAX reader(in);
        reader.setStartElementHandler(elements);
        reader.setEndElementHandler(elements);
        reader.setBodyHandler(bodies);
        reader.parse();
    } catch (const WexaBaseException& error) {
        readerWarning(ParseFailure + error.getMessage());
    } catch (const WXNXMLError& error) {
        readerWarning(ParseFailure + error.GetErrorMessage());
    } catch (...) {
        readerWarning("Unknown exception occured during parse the role mapping file");
    }
}

bool QumoRoleMappingManager::hasRoleMappingEntity(
    const WXNSmrPtr<QumoRoleMappingEntity>& rEntity) const
{
    if (rEntity.IsNull())
        return false;
    EntityIterator it(*m_pRoleMappingEntityList);
    while (it()) {
        if (*it.key() == *rEntity)
            return true;
    }
    return false;
}

uint32_t QumoRoleMappingManager::addLDAPRoleMapping(const WXNString& rLDAPConfigName,
                                                    const WXNString& rLDAPAuthority,
                                                    RoleMappingType roleMappingType,
                                                    const WXNString& rName,
                                                    const WXNString& rMappedQumoRole)
{
    WXNSmrPtr<QumoRoleMappingEntity> entity(new QumoRoleMappingEntity(
        rLDAPConfigName, rLDAPAuthority, roleMappingType, rName, rMappedQumoRole));
    if (hasRoleMappingEntity(entity)) {
        const WXNString message("Role Mapping Entity already exists.");
        changeWarning(message);
        throw security::ObjectAlreadyExistsException(Who, Who, message);
    }
    m_pRoleMappingEntityList->append(entity);
    _writeFile();
    return entity->getIdentifier();
}

uint64_t QumoRoleMappingManager::_positionOf(uint32_t roleMappingID) const
{
    uint64_t position = 0;
    EntityIterator it(*m_pRoleMappingEntityList);
    while (it()) {
        if (it.key()->getIdentifier() == roleMappingID)
            return position;
        ++position;
    }
    const WXNString message = "Cannot find ldap role mapping entity with id " +
                              WXNString::ultoa(roleMappingID);
    changeWarning(message);
    throw security::ObjectDoesntExistException(Who, Who, message);
}

void QumoRoleMappingManager::updateLDAPRoleMapping(uint32_t roleMappingID,
                                                   const WXNString& rAuthority,
                                                   RoleMappingType type, const WXNString& rName,
                                                   const WXNString& rMappedQumoRole)
{
    QumoRoleMappingEntity& entity = *m_pRoleMappingEntityList->at(_positionOf(roleMappingID));
    entity.setName(rName);
    entity.setAuthorityName(rAuthority);
    entity.setQumoRole(rMappedQumoRole);
    entity.setMappingType(type);
    _writeFile();
}

void QumoRoleMappingManager::deleteLDAPRoleMapping(uint32_t roleMappingID)
{
    m_pRoleMappingEntityList->removeAt(_positionOf(roleMappingID));
    _writeFile();
}

void QumoRoleMappingManager::_writeFile() const
{
    // A fresh helper: it takes the current role list and is good for one write.
    QumoRoleMappingHelper helper;
    helper.writeQumoRoleMappingsToFile(m_pRoleMappingEntityList);
}

WXNSmrPtr<WXNValSlist<WXNString> > QumoRoleMappingManager::getQumoRolesFor(
    const WXNString& rAuthority, const WXNString& rUserId,
    const WXNSmrPtr<WXNValSlist<WXNString> >& ldapGroups) const
{
    WXNSmrPtr<WXNValSlist<WXNString> > roles(new WXNValSlist<WXNString>());
    EntityIterator it(*m_pRoleMappingEntityList);
    while (it()) {
        const QumoRoleMappingEntity& entry = *it.key();
        WXNString authority;
        entry.getAuthorityName(authority);
        if (authority != rAuthority)
            continue;
        WXNString name;
        WXNString role;
        entry.getName(name);
        entry.getQumoRole(role);
        if (entry.getMappingType() == Entity::GROUP) {
            WXNValSlistIterator<WXNString> groups(*ldapGroups);
            while (groups()) {
                if (groups.key().equalsIgnoreCase(name))
                    roles->append(role);
            }
        } else if (entry.getMappingType() == Entity::USER && rUserId.equalsIgnoreCase(name)) {
            roles->append(role);
        }
    }
    return roles;
}

void QumoRoleMappingManager::display() const
{
    EntityIterator it(*m_pRoleMappingEntityList);
    while (it()) {
        const QumoRoleMappingEntity& entry = *it.key();
        WXNString name;
        WXNString authority;
        WXNString role;
        entry.getName(name);
        entry.getAuthorityName(authority);
        entry.getQumoRole(role);
        std::cout << "\nName: " << name << "\nAuthority Name: " << authority
                  << "\nQUMO Role: " << role << "\nMapping Type: "
                  << mappingTypeText(entry.getMappingType()) << "\n";
    }
}

}  // namespace qumo
