// Names and URIs the Atom and JSON writers write, as views with their
// lengths known at compile time.
#ifndef TAVRA_WRITER_WRITERNAMES_H
#define TAVRA_WRITER_WRITERNAMES_H

#include <string>
#include <string_view>

#include "Constants.h"

namespace tavra {
namespace writer {
namespace names {

using C = tavra::atom::Constants;

inline constexpr std::string_view kAtomPrefix = C::ATOM_PREFIX;
inline constexpr std::string_view kAtomUri = C::ATOM_URI;
inline constexpr std::string_view kAppPrefix = C::ATOM_SERVICE_DOC_PREFIX;
inline constexpr std::string_view kAppUri = C::ATOM_SERVICE_DOC_URI;
inline constexpr std::string_view kVscPrefix = C::VSC_PREFIX;
inline constexpr std::string_view kVscUri = C::VSC_URI;
inline constexpr std::string_view kRelationshipBase = C::ATOM_RELATIONSHIPBASE;
inline constexpr std::string_view kQumoSchema = C::QUMO_SCHEMA_URI;
inline constexpr std::string_view kDatatypesPath = "common/datatypes/";
inline constexpr std::string_view kXsdDatatypes = "http://www.w3.org/2001/XMLSchema-datatypes";
inline constexpr std::string_view kGeneric = "generic";
inline constexpr std::string_view kRelnPrCreate = "reln/PR_Create";
inline constexpr std::string_view kRelnPrUpdate = "reln/PR_Update";
inline constexpr std::string_view kRelnInstances = "reln/instances";
inline constexpr std::string_view kInstancesPath = "/instances";

// The full relation URI of writeOtherLinks for "reln/PR_Create",
// "reln/PR_Update" or (any other tail) "reln/instances"; built once.
inline const std::string& relation(std::string_view tail)
{
    static const std::string create = std::string(kRelationshipBase).append(kRelnPrCreate);
    static const std::string update = std::string(kRelationshipBase).append(kRelnPrUpdate);
    static const std::string instances = std::string(kRelationshipBase).append(kRelnInstances);
    if (tail == kRelnPrCreate)
        return create;
    if (tail == kRelnPrUpdate)
        return update;
    return instances;
}

}  // namespace names
}  // namespace writer
}  // namespace tavra

#endif
