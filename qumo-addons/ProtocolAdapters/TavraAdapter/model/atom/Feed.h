// tavra::atom::Feed: the root of a parsed request body: its entries,
// authors, links, id, title and update time. Lists are copies whose
// pointers share the objects, in the order of addition.
#ifndef TAVRA_ATOM_FEED_H
#define TAVRA_ATOM_FEED_H

#include <list>
#include <string>

#include "AtomElement.h"
#include "Entry.h"
#include "Link.h"
#include "Person.h"

namespace tavra {
namespace atom {

class Feed : public AtomElement {
public:
    virtual Feed& setTitle(const std::string& title) = 0;
    virtual Feed& setId(const std::string& id) = 0;
    virtual Feed& addAuthor(const std::string& name) = 0;
    virtual WXNSmrPtr<Person> addAuthor() = 0;
    virtual std::list<WXNSmrPtr<Person> > getAuthors() const = 0;
    virtual WXNSmrPtr<Entry> addEntry() = 0;
    virtual Feed& setUpdated(const std::string& date) = 0;
    virtual WXNSmrPtr<Link> addLink() = 0;
    virtual std::list<WXNSmrPtr<Entry> > getEntries() const = 0;
    // Null when the feed has no entry.
    virtual WXNSmrPtr<Entry> getFirstEntry() const = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
