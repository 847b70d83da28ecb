// The linear scan behind the lookups of the property and parameter sets:
// the first member whose name matches, or null.
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H

#include <string>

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

}  // namespace com::vantor::pelk::tirsa::api::internal

#endif
