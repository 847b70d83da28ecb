// What the property and parameter sets share: the linear scan for the first
// member whose name matches, and the operations built on it. Match tells
// whether two names are the same (ignoring case or exactly).
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::internal {

template <class Member, class Vector, class Match>
Member* scanMembers(Vector& data, const std::string& name, Match match)
{
    for (auto& member : data) {
        if (match(member.getName(), name))
            return &member;
    }
    return nullptr;
}

// head, then name between double quotes.
inline std::string quotedName(const char* head, const std::string& name)
{
    std::string text(head);
    text.append(1, '"').append(name).append(1, '"');
    return text;
}

// found, or Exception (no such property) naming what was asked for.
template <class Member>
Member& requireMember(Member* found, const char* head, const std::string& name)
{
    if (found == nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0, 0,
                        quotedName(head, name));
    return *found;
}

// The member of the definition's name, appended unassigned when missing.
template <class Member, class Vector, class Def, class Match>
Member& insertMember(Vector& data, const Def& definition, Match match)
{
    Member* found = scanMembers<Member>(data, definition.getName(), match);
    if (found != nullptr)
        return *found;
    data.emplace_back(definition, Value(definition.getType().getType()));
    return data.back();
}

template <class Vector, class Match>
void removeMember(Vector& data, const std::string& name, Match match)
{
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (match(it->getName(), name)) {
            data.erase(it);
            return;
        }
    }
}

}  // namespace com::vantor::pelk::tirsa::api::internal

#endif
