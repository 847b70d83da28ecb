// tavra::atom::Constants: namespace URIs, prefixes, element and attribute
// names of the Atom, Atom Publishing Protocol, GData and vs-xml vocabularies
// that the parsers, writers, visitors and the model share.
//
// Every constant is a compile-time text with static storage (usable from
// any static initializer and any thread). The protocol's own namespaces all
// lie on one schema host, SCHEMA_BASE_URI; the other URIs are built from it.
#ifndef TAVRA_ATOM_CONSTANTS_H
#define TAVRA_ATOM_CONSTANTS_H

#include <array>
#include <cstddef>

namespace tavra {
namespace atom {

namespace detail {
// Joins two literals at compile time, so every schema URI derives from the
// one host constant.
template <std::size_t A, std::size_t B>
constexpr std::array<char, A + B - 1> join(const char (&a)[A], const char (&b)[B]) {
    std::array<char, A + B - 1> out{};
    for (std::size_t i = 0; i + 1 < A; ++i)
        out[i] = a[i];
    for (std::size_t i = 0; i < B; ++i)
        out[A - 1 + i] = b[i];
    return out;
}

inline constexpr char kSchemaBase[] = "http://schemas.qumo.org";
inline constexpr auto kQumoSchema = join(kSchemaBase, "/tavra/qumo/");
inline constexpr auto kRelationshipBase = join(kSchemaBase, "/tavra/common/");
inline constexpr auto kTypeParent = join(kSchemaBase, "/vesk/common/reln/parent");
inline constexpr auto kVsc = join(kSchemaBase, "/vs-xml/namespace/Common/1.0");
inline constexpr auto kInst = join(kSchemaBase, "/vs-xml/tavra/qumo/1.0");
}  // namespace detail

class Constants {
public:
    // Scheme and host of every namespace of the protocol's own vocabularies.
    static constexpr const char* SCHEMA_BASE_URI = detail::kSchemaBase;

    static constexpr const char* QUMO_SCHEMA_URI = detail::kQumoSchema.data();
    static constexpr const char* QUMO_SERVICE_DOCUMENT_URI = "/qumo/tavra/ServiceDocument";

    static constexpr const char* ATOM_PREFIX = "atom";
    static constexpr const char* ATOM_URI = "http://www.w3.org/2005/Atom";
    static constexpr const char* ATOM_FEED = "feed";
    static constexpr const char* ATOM_TITLE = "title";
    static constexpr const char* ATOM_AUTHOR = "author";
    static constexpr const char* ATOM_AUTHOR_NAME = "name";
    static constexpr const char* ATOM_AUTHOR_EMAIL = "email";
    static constexpr const char* ATOM_AUTHOR_URI = "uri";
    static constexpr const char* ATOM_ID = "id";
    static constexpr const char* ATOM_UPDATED = "updated";
    static constexpr const char* ATOM_PUBLISHED = "published";
    static constexpr const char* ATOM_ENTRY = "entry";
    static constexpr const char* ATOM_LINK = "link";
    static constexpr const char* ATOM_LINK_HREF = "href";
    static constexpr const char* ATOM_LINK_REL = "rel";
    static constexpr const char* ATOM_LINK_TYPE = "type";
    static constexpr const char* ATOM_LINK_TITLE = "title";
    static constexpr const char* ATOM_CONTENT = "content";
    static constexpr const char* ATOM_CONTENT_TYPE = "type";
    static constexpr const char* ATOM_CONTENT_SRC = "src";
    static constexpr const char* ATOM_SUMMARY = "summary";
    static constexpr const char* ATOM_CATEGORY = "category";
    static constexpr const char* ATOM_CATEGORY_TERM = "term";
    static constexpr const char* ATOM_CATEGORY_SCHEME = "scheme";
    static constexpr const char* ATOM_CATEGORY_LABEL = "label";
    static constexpr const char* ATOM_PROPERTY = "attribute";
    static constexpr const char* ATOM_TYPENAME = "typeName";
    static constexpr const char* ATOM_TYPE = "Type";
    static constexpr const char* ATOM_RELATIONSHIP = "relationship";
    static constexpr const char* ATOM_RELATIONSHIPBASE = detail::kRelationshipBase.data();
    static constexpr const char* ATOM_ETAG_URI = "http://schemas.google.com/g/2005";
    static constexpr const char* ATOM_ETAG_NAME = "etag";
    static constexpr const char* ATOM_ETAG_PREFIX = "gd";
    static constexpr const char* ATOM_SERVICE_DOC_PREFIX = "app";
    static constexpr const char* ATOM_SERVICE_DOC_URI = "http://www.w3.org/2007/app";
    static constexpr const char* ATOM_SERVICE = "service";
    static constexpr const char* ATOM_SERVICE_WORKSPACE = "workspace";
    static constexpr const char* ATOM_SERVICE_COLLECTION = "collection";
    static constexpr const char* ATOM_TYPE_PARENT_URI = detail::kTypeParent.data();
    static constexpr const char* VSC_PREFIX = "vsc";
    static constexpr const char* VSC_URI = detail::kVsc.data();
    static constexpr const char* VSC_TYPENAME_NAMESPACE = "namespace";
    static constexpr const char* VSC_ATTRIBUTE_TYPE = "type";
    static constexpr const char* VSC_RELATIONSHIP_RELTYPE = "relType";
    static constexpr const char* VSC_RELATIONSHIP_DESCRIPTION = "description";
    static constexpr const char* VSC_RELATIONSHIP_TYPE = "type";
    static constexpr const char* VSC_ACTION = "action";
    // Namespace of the type description in class entries.
    static constexpr const char* INST_URI = detail::kInst.data();

private:
    Constants() = delete;
};

}  // namespace atom
}  // namespace tavra

#endif
