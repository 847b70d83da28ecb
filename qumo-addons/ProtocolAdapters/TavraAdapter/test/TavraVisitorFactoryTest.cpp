// The visitor factory: the visitor for each representation and
// service-document flag, and none for any other representation.
#include <gtest/gtest.h>

#include "AtomServiceDocumentVisitor.h"
#include "AtomVisitor.h"
#include "JsonVisitor.h"
#include "SpineTestSupport.h"
#include "TavraVisitor.h"
#include "VisitorConfig.h"

using namespace tavra::visitors;

namespace {

TEST(TavraVisitorFactory, ChoosesByRepresentationThenServiceDocumentFlag)
{
    spinetest::Classes classes;
    const struct {
        const char* name;
        int representation;
        bool serviceDocument;
        const char* visitor;
    } cases[] = {
        {"Atom", TavraHttpRequest::ATOM, false, "atom"},
        {"Atom service document", TavraHttpRequest::ATOM, true, "service"},
        {"JSON", TavraHttpRequest::JSON, false, "json"},
        {"JSON service document", TavraHttpRequest::JSON, true, "json"},
        {"CSV", TavraHttpRequest::CSV, false, "none"},
        {"CSV service document", TavraHttpRequest::CSV, true, "none"},
        {"unknown", 3, false, "none"},
    };
    for (const auto& c : cases) {
        spinetest::RawRequest raw(spinetest::httpText("GET", "/qumo/tavra/root/test/types/Sys"));
        TavraHttpRequest request(raw.request, raw.data());
        CimOverTavraHttpRequest cim(request);
        VisitorConfig config(raw.out, cim);
        config.setIsServiceDocument(c.serviceDocument);
        WXNSmrPtr<TavraVisitor> visitor = TavraVisitor::newVisitor(
            static_cast<TavraHttpRequest::RESOURCE_REPRESENTATION>(c.representation), config);
        std::string kind = "none";
        if (dynamic_cast<AtomServiceDocumentVisitor*>(visitor.Get()) != nullptr)
            kind = "service";
        else if (dynamic_cast<AtomVisitor*>(visitor.Get()) != nullptr)
            kind = "atom";
        else if (dynamic_cast<JsonVisitor*>(visitor.Get()) != nullptr)
            kind = "json";
        EXPECT_EQ(c.visitor, kind) << c.name;
        visitor = WXNSmrPtr<TavraVisitor>();
        EXPECT_EQ(std::string(c.visitor) == "none", raw.out.text().empty())
            << c.name << ": a visitor sends its document when released, no visitor sends nothing";
    }
}

}  // namespace
