// tavra::visitors::EntryIdSource: the "urn:uuid:..." identifiers of one
// document's entries, in the form VisitorUtils::generateId gives, from the
// cryptographic generator's bytes drawn a batch at a time instead of once
// per entry.
//
// Thread-safety: belongs to one document's visitor.
#ifndef TAVRA_VISITORS_ENTRYIDSOURCE_H
#define TAVRA_VISITORS_ENTRYIDSOURCE_H

#include <cstddef>
#include <string>

namespace tavra {
namespace visitors {

class EntryIdSource {
public:
    EntryIdSource();

    // "urn:uuid:" and the 36 characters of the identifier.
    static constexpr std::size_t ID_LENGTH = 45;

    // Raises std::runtime_error when the generator fails.
    std::string next();
    // The same into the ID_LENGTH characters at out.
    void next(char* out);

private:
    static constexpr std::size_t ID_BYTES = 16;
    static constexpr std::size_t BATCH = 64;

    unsigned char pool[ID_BYTES * BATCH];
    std::size_t used;
};

}  // namespace visitors
}  // namespace tavra

#endif
