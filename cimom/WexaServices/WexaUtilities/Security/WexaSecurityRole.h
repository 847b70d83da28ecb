// WexaSecurityRole: one defined role (name, description, id). Immutable
// once built, so shared copies may be read from any thread.
#ifndef WEXASECURITYROLE_H
#define WEXASECURITYROLE_H

#include <cstdint>

#include "WXNString.h"

class WexaSecurityRole {
public:
    static const uint32_t InvalidRoleId = 4294967295u;

    // Copies the three values unchanged.
    WexaSecurityRole(const WXNString& name, const WXNString& description, uint32_t id)
        : _name(name), _description(description), _enum(id)
    {
    }

    WXNString name() const { return _name; }
    WXNString description() const { return _description; }
    unsigned int id() const { return _enum; }

private:
    WXNString _name;
    WXNString _description;
    uint32_t _enum;
};

#endif
