// tavra::atom::Entry: an Atom entry of a request body: title, summary, id,
// update and publication times, authors, links, content and category.
// Setters of child values append a new child element each call; the member
// keeps the newest.
#ifndef TAVRA_ATOM_ENTRY_H
#define TAVRA_ATOM_ENTRY_H

#include <list>
#include <string>

#include "AtomElement.h"
#include "Category.h"
#include "Content.h"
#include "Link.h"
#include "Person.h"

namespace tavra {
namespace atom {

class Entry : public AtomElement {
public:
    virtual void setTitle(const std::string& title) = 0;
    // Throws WexaBaseException (null pointer) when no title was set.
    virtual std::string getTitle() const = 0;
    virtual Entry& setId(const std::string& id) = 0;
    virtual Entry& setUpdated(const std::string& date) = 0;
    virtual WXNSmrPtr<Person> addAuthor() = 0;
    virtual std::list<WXNSmrPtr<Person> > getAuthors() const = 0;
    virtual WXNSmrPtr<Link> addLink() = 0;
    virtual void setSummary(const std::string& summary) = 0;
    virtual void setContent(const WXNSmrPtr<Content>& content) = 0;
    virtual WXNSmrPtr<Content> getContent() const = 0;
    virtual void setCategory(const WXNSmrPtr<Category>& category) = 0;
    virtual WXNSmrPtr<Category> getCategory() const = 0;
    virtual void setPublished(const std::string& date) = 0;
    // Throws WexaBaseException (null pointer) when none was set.
    virtual std::string getPublished() const = 0;
};

}  // namespace atom
}  // namespace tavra

#endif
