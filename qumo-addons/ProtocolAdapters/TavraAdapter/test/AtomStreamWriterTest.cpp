// The Atom writers' bytes: every element prefixed, no empty-element form,
// each (prefix, URI) pair declared once down a branch, text and attribute
// values passed through unchanged; the pretty and browser variants' layout.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "AtomStreamWriterDebbug.h"
#include "AtomStreamWriterImpl.h"
#include "AtomStreamWriterPrettyXml.h"
#include "Constants.h"
#include "DocumentStream.h"
#include "WexaBaseException.h"

namespace {

using tavra::writer::AtomStreamWriter;
using tavra::writer::AtomStreamWriterDebbug;
using tavra::writer::AtomStreamWriterImpl;
using tavra::writer::AtomStreamWriterPrettyXml;
using tavra::xml::QName;
using C = tavra::atom::Constants;

const std::string A = "http://www.w3.org/2005/Atom";
const std::string APP = "http://www.w3.org/2007/app";
const std::string VSC = "http://schemas.qumo.org/vs-xml/namespace/Common/1.0";
const std::string REL = "http://schemas.qumo.org/tavra/common/";
const std::string DECL = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

typedef std::function<void(AtomStreamWriter&)> Calls;

struct Case {
    const char* name;
    Calls calls;
    std::string expected;
};

template <class Writer>
std::string render(const Calls& calls) {
    std::ostringstream out;
    Writer writer(out);
    calls(writer);
    return out.str();
}

TEST(AtomStreamWriter, SchemaNamespacesShareOneHost) {
    const std::string host = C::SCHEMA_BASE_URI;
    EXPECT_EQ("http://schemas.qumo.org", host);
    const struct {
        const char* value;
        const char* path;
    } uris[] = {
        {C::QUMO_SCHEMA_URI, "/tavra/qumo/"},
        {C::ATOM_RELATIONSHIPBASE, "/tavra/common/"},
        {C::ATOM_TYPE_PARENT_URI, "/vesk/common/reln/parent"},
        {C::VSC_URI, "/vs-xml/namespace/Common/1.0"},
    };
    for (const auto& u : uris)
        EXPECT_EQ(host + u.path, u.value);
    EXPECT_EQ(A, C::ATOM_URI);
    EXPECT_EQ(APP, C::ATOM_SERVICE_DOC_URI);
}

TEST(AtomStreamWriter, WritesTheCompactForms) {
    const Case cases[] = {
        {"empty feed", [](AtomStreamWriter& w) { w.startFeed().endFeed(); },
         "<atom:feed xmlns:atom=\"" + A + "\"></atom:feed>"},
        {"feed with an entry",
         [](AtomStreamWriter& w) {
             w.startDocument().startFeed().writeTitle("/qumo/tavra/a&amp;b").writeId("urn:uuid:1");
             w.writeUpdated("2026-01-01T00:00:00Z").writeLinkSelf("/x?per_page=2&amp;fields=A");
             w.startEntry().writeId("e1").startContent(AtomStreamWriter::CONTENT_XML).writeString("<v>&amp;</v>");
             w.endContent().endEntry().endFeed().endDocument();
         },
         DECL + "<atom:feed xmlns:atom=\"" + A +
             "\"><atom:title type=\"text\">/qumo/tavra/a&amp;b</atom:title><atom:id>urn:uuid:1</atom:id>"
             "<atom:updated>2026-01-01T00:00:00Z</atom:updated>"
             "<atom:link rel=\"self\" href=\"/x?per_page=2&amp;fields=A\" type=\"text/xml\"></atom:link>"
             "<atom:entry><atom:id>e1</atom:id><atom:content type=\"application/xml\"><v>&amp;</v></atom:content>"
             "</atom:entry></atom:feed>"},
        {"links, author, published, class name",
         [](AtomStreamWriter& w) {
             w.startEntry().writeLinkNext("n").startLink("edit", "e").endLink().writeLink("r", "h");
             w.startAuthor().writeAuthor("qumo").endAuthor().writePublished("p").writeClassName("CX_A");
             w.endEntry();
         },
         "<atom:entry xmlns:atom=\"" + A +
             "\"><atom:link rel=\"next\" href=\"n\" type=\"text/xml\"></atom:link>"
             "<atom:link rel=\"edit\" href=\"e\" type=\"text/xml\"></atom:link>"
             "<atom:link rel=\"r\" href=\"h\" type=\"text/xml\"></atom:link>"
             "<atom:author><atom:name>qumo</atom:name></atom:author><atom:published>p</atom:published>"
             "<atom:typeName>CX_A</atom:typeName></atom:entry>"},
        {"text passes unchanged, empty text only closes the tag",
         [](AtomStreamWriter& w) { w.startElement(QName(A, "id", "atom")).writeString("").writeString("a<b&c\"d"); },
         "<atom:id xmlns:atom=\"" + A + "\">a<b&c\"d"},
        {"attributes by name and by qualified name",
         [](AtomStreamWriter& w) {
             w.startElement(WXNSmrPtr<QName>(new QName("urn:i", "Name", "inst")));
             w.writeAttribute("a", "1&2").writeAttribute(QName("urn:xml", "lang", "xml"), "en").endElement();
         },
         "<inst:Name xmlns:inst=\"urn:i\" a=\"1&2\" xml:lang=\"en\"></inst:Name>"},
        {"a pair is declared once per branch; a rebound prefix again",
         [](AtomStreamWriter& w) {
             w.startElement(QName("urn:a", "x", "p"));
             w.startElement(QName("urn:a", "same", "p")).endElement();
             w.startElement(QName("urn:b", "y", "p"));
             w.startElement(QName("urn:b", "z", "p")).endElement();
             w.startElement(QName("urn:a", "back", "p")).endElement();
             w.startElement(QName("urn:a", "w", "q")).endElement();
             w.endElement().endElement();
         },
         "<p:x xmlns:p=\"urn:a\"><p:same></p:same><p:y xmlns:p=\"urn:b\"><p:z></p:z>"
         "<p:back xmlns:p=\"urn:a\"></p:back><q:w xmlns:q=\"urn:a\"></q:w></p:y></p:x>"},
        {"names without a prefix or URI declare nothing",
         [](AtomStreamWriter& w) {
             w.startElement(QName("", "bare", "")).writeNamespace(WXNSmrPtr<QName>(new QName("urn:n", "x", "")));
             w.writeNamespace(WXNSmrPtr<QName>(new QName("", "x", "p"))).endElement();
         },
         "<bare></bare>"},
        {"vs-xml type with property, relationship and other links",
         [](AtomStreamWriter& w) {
             w.startFeed().writeStartVSCType("urn:ns", "CX_A");
             w.writeProperty("string", "Name", "generic").writeProperty("string", "Ref", "reference");
             w.writeTypeRel("CX_B", "Dependent", "CX_Assoc", "root/cimv2").writeOtherLinks("/t/CX_A");
             w.endElement().endFeed();
         },
         "<atom:feed xmlns:atom=\"" + A + "\"><vsc:Type xmlns:vsc=\"" + VSC + "\" xmlns:atom=\"" + A +
             "\" xmlns:inst=\"urn:ns\"><vsc:typeName namespace=\"urn:ns\">CX_A</vsc:typeName>"
             "<vsc:attribute type=\"http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string\">Name"
             "</vsc:attribute>"
             "<vsc:attribute type=\"http://www.w3.org/2001/XMLSchema-datatypes:string\">Ref</vsc:attribute>"
             "<vsc:relationship name=\"CX_B\" relType=\"CX_Assoc\" type=\"" + REL +
             "root/cimv2/CX_Assoc/Dependent\" description=\"CX_Assoc\">CX_B</vsc:relationship>"
             "<atom:link rel=\"" + REL + "reln/PR_Create\" href=\"/t/CX_A\" type=\"text/xml\"></atom:link>"
             "<atom:link rel=\"" + REL + "reln/PR_Update\" href=\"/t/CX_A\" type=\"text/xml\"></atom:link>"
             "<atom:link rel=\"" + REL + "reln/instances\" href=\"/t/CX_A/instances\" type=\"text/xml\">"
             "</atom:link></vsc:Type></atom:feed>"},
        {"service document",
         [](AtomStreamWriter& w) {
             w.startServiceDocument().startServiceWorkspace("root/cimv2");
             w.startServiceCollection("Classes", "/qumo/tavra/root/cimv2/types").endServiceCollection();
             w.endServiceWorkspace().endServiceDocument();
         },
         DECL + "<app:service xmlns:app=\"" + APP + "\" xmlns:atom=\"" + A +
             "\"><app:workspace><atom:title type=\"text\">root/cimv2</atom:title>"
             "<app:collection href=\"/qumo/tavra/root/cimv2/types\"><atom:title type=\"text\">Classes</atom:title>"
             "</app:collection></app:workspace></app:service>"},
        {"writeElement and endDocument write nothing", [](AtomStreamWriter& w) { w.writeElement().endDocument(); },
         ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, render<AtomStreamWriterImpl>(c.calls)) << c.name;
}

TEST(AtomStreamWriter, MapsContentAndTextTypes) {
    const struct {
        AtomStreamWriter::ContentType type;
        const char* value;
    } contents[] = {
        {AtomStreamWriter::CONTENT_TEXT, "xhtml"},
        {AtomStreamWriter::CONTENT_HTML, "xhtml"},
        {AtomStreamWriter::CONTENT_XHTML, "xhtml"},
        {AtomStreamWriter::CONTENT_XML, "application/xml"},
        {AtomStreamWriter::CONTENT_MEDIA, ""},
        {static_cast<AtomStreamWriter::ContentType>(9), ""},
    };
    for (const auto& c : contents) {
        EXPECT_EQ("<atom:content xmlns:atom=\"" + A + "\" type=\"" + c.value + "\"></atom:content>",
                  render<AtomStreamWriterImpl>([&](AtomStreamWriter& w) { w.startContent(c.type).endContent(); }))
            << c.type;
    }
    const struct {
        AtomStreamWriter::TextType type;
        const char* value;
    } texts[] = {
        {AtomStreamWriter::TEXT, "text"},
        {AtomStreamWriter::HTML, "html"},
        {AtomStreamWriter::DHTML, "dhtml"},
        {AtomStreamWriter::XML, "xml"},
        {static_cast<AtomStreamWriter::TextType>(-1), ""},
    };
    for (const auto& t : texts) {
        EXPECT_EQ("<atom:summary xmlns:atom=\"" + A + "\" type=\"" + t.value + "\">s</atom:summary>",
                  render<AtomStreamWriterImpl>([&](AtomStreamWriter& w) {
                      w.startElement(QName(A, "summary", "atom")).writeTextConstruct("s", t.type).endElement();
                  }))
            << t.type;
    }
}

TEST(AtomStreamWriter, EndingWithNothingOpenThrowsAndWritesNothing) {
    const struct {
        const char* name;
        Calls before;
        Calls end;
    } cases[] = {
        {"new writer", [](AtomStreamWriter&) {}, [](AtomStreamWriter& w) { w.endElement(); }},
        {"after a whole feed", [](AtomStreamWriter& w) { w.startFeed().writeId("i").endFeed(); },
         [](AtomStreamWriter& w) { w.endEntry(); }},
        {"after a service document", [](AtomStreamWriter& w) { w.startServiceDocument().endServiceDocument(); },
         [](AtomStreamWriter& w) { w.endServiceDocument(); }},
    };
    for (const auto& c : cases) {
        for (int variant = 0; variant < 3; ++variant) {
            std::ostringstream out;
            AtomStreamWriterImpl plain(out);
            AtomStreamWriterPrettyXml pretty(out);
            AtomStreamWriterDebbug debug(out);
            AtomStreamWriter* writers[] = {&plain, &pretty, &debug};
            c.before(*writers[variant]);
            const std::string written = out.str();
            try {
                c.end(*writers[variant]);
                ADD_FAILURE() << c.name << ": no exception, variant " << variant;
            } catch (const WexaBaseException& e) {
                EXPECT_EQ(0u, std::string(e.getMessage()).find("operator->()")) << c.name;
            }
            EXPECT_EQ(written, out.str()) << c.name << ", variant " << variant;
        }
    }
}

// The whole-element forms the feed visitor writes its entries' heads with
// (id, updated, title, link) write what the element calls write, where the
// atom prefix is declared around them, where it is not and where an inner
// element binds it to another URI, into a plain stream and into a
// document, in a block with room and across a block's end.
TEST(AtomStreamWriter, WholeElementsWriteWhatTheirElementCallsWrite) {
    const std::string longText(tavra::writer::DocumentBuffer::BLOCK_SIZE + 7, 'x');
    const struct {
        const char* name;
        std::function<void(AtomStreamWriter&)> around;
        int open;
        std::string head;
        std::string tail;
        bool declaredAround;
    } places[] = {
        {"in a feed", [](AtomStreamWriter& w) { w.startFeed(); }, 1, "<atom:feed xmlns:atom=\"" + A + "\">",
         "</atom:feed>", true},
        {"outside any element", [](AtomStreamWriter&) {}, 0, "", "", false},
        {"where atom is bound elsewhere",
         [](AtomStreamWriter& w) { w.startFeed().startElement(QName("urn:other", "x", "atom")); }, 2,
         "<atom:feed xmlns:atom=\"" + A + "\"><atom:x xmlns:atom=\"urn:other\">", "</atom:x></atom:feed>", false},
    };
    for (const auto& place : places) {
        for (const std::string& text : {std::string("2026-01-01T00:00:00Z"), std::string(), longText}) {
            const std::string declared = place.declaredAround ? "" : " xmlns:atom=\"" + A + "\"";
            const std::string expected = place.head + "<atom:id" + declared + ">" + text + "</atom:id><atom:updated" +
                                         declared + ">" + text + "</atom:updated><atom:title" + declared +
                                         " type=\"text\">" + text + "</atom:title><atom:link" + declared +
                                         " rel=\"self\" href=\"" + text +
                                         "\" type=\"text/xml\"></atom:link>" + place.tail;
            const Calls byElements = [&](AtomStreamWriter& w) {
                place.around(w);
                w.writeId(text).writeUpdated(text).writeTitle(text).writeLinkSelf(text);
                for (int i = 0; i < place.open; ++i)
                    w.endElement();
            };
            const Calls whole = [&](AtomStreamWriter& w) {
                place.around(w);
                AtomStreamWriterImpl& impl = static_cast<AtomStreamWriterImpl&>(w);
                impl.writeAtomText(C::ATOM_ID, text)
                    .writeAtomText(C::ATOM_UPDATED, text)
                    .writeTitleText(text)
                    .writeLinkElement("self", text);
                for (int i = 0; i < place.open; ++i)
                    w.endElement();
            };
            const std::string label = std::string(place.name) + ", text of " + std::to_string(text.size());
            EXPECT_EQ(expected, render<AtomStreamWriterImpl>(byElements)) << label;
            EXPECT_EQ(expected, render<AtomStreamWriterImpl>(whole)) << label;
            // In a document, after enough bytes that the long text crosses
            // a block's end.
            tavra::writer::DocumentStream document;
            const std::string filler(tavra::writer::DocumentBuffer::BLOCK_SIZE - 20, 'f');
            document.write(filler.data(), static_cast<std::streamsize>(filler.size()));
            {
                AtomStreamWriterImpl writer(document);
                whole(writer);
            }
            EXPECT_EQ(filler + expected, document.str()) << label;
        }
    }
}

// An instance entry's head and its three closing tags, each in one piece,
// write what the calls they stand for write: in a feed, where the object's
// prefix is declared around it, outside any element and where atom is bound
// elsewhere (both written call by call), with a tag and without, for a
// prefixed and an unprefixed object, into a plain stream and into documents
// filled up to around a block's end. The tag's offset is where its value is.
TEST(AtomStreamWriter, InstanceEntryWritesWhatItsCallsWrite) {
    const std::string longText(300, 'y');
    const QName tag("http://schemas.google.com/g/2005", "etag", "gd");
    const struct {
        const char* name;
        std::function<void(AtomStreamWriter&)> around;
        int open;
    } places[] = {
        {"in a feed", [&](AtomStreamWriter& w) { w.startFeed().writeNamespace(WXNSmrPtr<QName>(new QName(tag))); }, 1},
        {"where the object's prefix is declared",
         [](AtomStreamWriter& w) { w.startFeed().startElement(QName("urn:cx", "outer", "i")); }, 2},
        {"outside any element", [](AtomStreamWriter&) {}, 0},
        {"where atom is bound elsewhere",
         [](AtomStreamWriter& w) { w.startFeed().startElement(QName("urn:other", "x", "atom")); }, 2},
    };
    const QName objects[] = {QName("urn:cx", "CX_Item", "i"), QName("urn:cx", "CX_Item", "")};
    for (const auto& place : places) {
        for (const bool tagged : {true, false}) {
            for (const QName& object : objects) {
                for (const std::string& text : {std::string("2026-01-01T00:00:00Z"), longText}) {
                    const std::string value = "-------------------";
                    const Calls byCalls = [&](AtomStreamWriter& w) {
                        place.around(w);
                        AtomStreamWriterImpl& impl = static_cast<AtomStreamWriterImpl&>(w);
                        impl.startEntry();
                        if (tagged)
                            impl.writeAttribute(tag, value);
                        impl.writeTitleText(text)
                            .writeAtomText(C::ATOM_UPDATED, text)
                            .writeAtomText(C::ATOM_ID, text)
                            .writeLinkElement("self", text)
                            .startContent(AtomStreamWriter::CONTENT_XML);
                        impl.startElement(object);
                        impl.writeTextElement(object.prefixRef(), "Id", object.namespaceUriRef(), text);
                        impl.endElement().endElement().endElement();
                        for (int i = 0; i < place.open; ++i)
                            w.endElement();
                    };
                    std::size_t tagAt = 0;
                    const Calls whole = [&](AtomStreamWriter& w) {
                        place.around(w);
                        AtomStreamWriterImpl& impl = static_cast<AtomStreamWriterImpl&>(w);
                        impl.startInstanceEntry(tagged ? &tag : nullptr, value, text, text, text, text, object,
                                                tagAt);
                        impl.writeTextElement(object.prefixRef(), "Id", object.namespaceUriRef(), text);
                        impl.endElements(3);
                        for (int i = 0; i < place.open; ++i)
                            w.endElement();
                    };
                    const std::string label = std::string(place.name) + (tagged ? ", tagged" : "") + ", prefix \"" +
                                              object.getPrefix() + "\", text of " + std::to_string(text.size());
                    const std::string expected = render<AtomStreamWriterImpl>(byCalls);
                    EXPECT_EQ(expected, render<AtomStreamWriterImpl>(whole)) << label;
                    const std::size_t block = tavra::writer::DocumentBuffer::BLOCK_SIZE;
                    for (const std::size_t filler : {std::size_t(0), block - 2000, block - 700, block - 3}) {
                        tavra::writer::DocumentStream document;
                        const std::string fill(filler, 'f');
                        document.write(fill.data(), static_cast<std::streamsize>(fill.size()));
                        {
                            AtomStreamWriterImpl writer(document);
                            whole(writer);
                        }
                        EXPECT_EQ(fill + expected, document.str()) << label << ", after " << filler;
                        if (tagged) {
                            EXPECT_EQ(value, document.read(tagAt, value.size())) << label << ", after " << filler;
                        }
                    }
                }
            }
        }
    }
}

// More closings than open elements: those that are open are closed, as
// many endElement calls would, and the next fails.
TEST(AtomStreamWriter, EndingMoreElementsThanAreOpenFailsAfterTheOpenOnes) {
    tavra::writer::DocumentStream document;
    AtomStreamWriterImpl writer(document);
    writer.startFeed().startEntry();
    EXPECT_THROW(writer.endElements(3), WexaBaseException);
    EXPECT_EQ("<atom:feed xmlns:atom=\"" + A + "\"><atom:entry></atom:entry></atom:feed>", document.str());
}

TEST(AtomStreamWriter, PrettyLayoutIndentsChildElements) {
    const Calls document = [](AtomStreamWriter& w) {
        w.startDocument().startFeed().writeTitle("T").startEntry().writeId("e");
        w.startElement(QName("urn:i", "Name", "inst")).endElement();
        w.startElement(WXNSmrPtr<QName>(new QName("urn:i", "Key", "inst"))).writeString("k").endElement();
        w.startContent(AtomStreamWriter::CONTENT_XML).writeLinkSelf("s").endContent();
        w.endEntry().endFeed();
    };
    EXPECT_EQ(DECL + "\n<atom:feed xmlns:atom=\"" + A +
                  "\">\n"
                  "  <atom:title type=\"text\">T</atom:title>\n"
                  "  <atom:entry>\n"
                  "    <atom:id>e</atom:id>\n"
                  "    <inst:Name xmlns:inst=\"urn:i\"></inst:Name>\n"
                  "    <inst:Key xmlns:inst=\"urn:i\">k</inst:Key>\n"
                  "    <atom:content type=\"application/xml\">\n"
                  "      <atom:link rel=\"self\" href=\"s\" type=\"text/xml\"></atom:link>\n"
                  "    </atom:content>\n"
                  "  </atom:entry>\n"
                  "</atom:feed>",
              render<AtomStreamWriterPrettyXml>(document));
    EXPECT_EQ(DECL + "\n<atom:feed xmlns:atom=\"" + A +
                  "\">\n"
                  "  <atom:title type=\"text\">T</atom:title>\n"
                  "  <atom:entry>\n"
                  "    <atom:id>e</atom:id>\n"
                  "    <inst:Name xmlns:inst=\"urn:i\"></inst:Name>\n"
                  "    <inst:Key xmlns:inst=\"urn:i\">k</inst:Key>\n"
                  "    <atom:content type=\"xhtml\">\n"
                  "      <atom:link rel=\"alternate\" href=\"s\" type=\"text/html\"></atom:link>\n"
                  "    </atom:content>\n"
                  "  </atom:entry>\n"
                  "</atom:feed>",
              render<AtomStreamWriterDebbug>(document));
    EXPECT_EQ("<atom:entry xmlns:atom=\"" + A +
                  "\">\n"
                  "  <atom:link rel=\"next\" href=\"n\" type=\"text/html\"></atom:link>\n"
                  "  <atom:link rel=\"edit\" href=\"e\" type=\"text/xml\"></atom:link>\n"
                  "</atom:entry>",
              render<AtomStreamWriterDebbug>(
                  [](AtomStreamWriter& w) { w.startEntry().writeLinkNext("n").startLink("edit", "e").endLink().endEntry(); }));
}

}  // namespace
