// What the property and parameter sets share: finding the first member whose
// name matches, through the set's index, and the operations built on it.
// Match tells whether two names are the same (ignoring case or exactly).
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_MEMBERSCAN_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/src/MemberIndex.h"

namespace com::vantor::pelk::tirsa::api::internal {

template <class Member, class Vector, class Index, class Match>
Member* scanMembers(Vector& data, const Index& index, const std::string& name, Match match)
{
    const std::size_t position = index.find(data, name, match);
    return position == Index::npos ? nullptr : &data[position];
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

template <class Vector, class Index, class Member>
void appendMember(Vector& data, Index& index, const Member& member)
{
    data.push_back(member);
    index.appended(data, data.size() - 1);
}

// The member of the definition's name, appended unassigned when missing.
template <class Member, class Vector, class Index, class Def, class Match>
Member& insertMember(Vector& data, Index& index, const Def& definition, Match match)
{
    Member* found = scanMembers<Member>(data, index, definition.getName(), match);
    if (found != nullptr)
        return *found;
    data.emplace_back(definition, Value(definition.getType().getType()));
    index.appended(data, data.size() - 1);
    return data.back();
}

template <class Vector, class Index, class Match>
void removeMember(Vector& data, Index& index, const std::string& name, Match match)
{
    const std::size_t position = index.find(data, name, match);
    if (position == Index::npos)
        return;
    data.erase(data.begin() + static_cast<std::ptrdiff_t>(position));
    index.erased(data, position);
}

}  // namespace com::vantor::pelk::tirsa::api::internal

#endif
