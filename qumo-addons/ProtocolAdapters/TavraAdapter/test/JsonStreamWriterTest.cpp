// The JSON writer's bytes: one member per line, two blanks per level,
// "name" : value, a comma after every member but the last, "prefix$local"
// names, "xmlns$" members once per branch, no final line break.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "DocumentStream.h"
#include "JsonStreamWriterImpl.h"
#include "WexaBaseException.h"

namespace {

using tavra::writer::DocumentStream;
using tavra::writer::JsonStreamWriter;
using tavra::writer::JsonStreamWriterImpl;
using tavra::xml::QName;

const std::string A = "http://www.w3.org/2005/Atom";
const std::string VSC = "http://schemas.qumo.org/vs-xml/namespace/Common/1.0";
const std::string REL = "http://schemas.qumo.org/tavra/common/";

typedef std::function<void(JsonStreamWriterImpl&)> Calls;

std::string render(const Calls& calls) {
    std::ostringstream out;
    JsonStreamWriterImpl writer(out);
    calls(writer);
    return out.str();
}

// The same into a document, whose lines the writer writes in place where
// its block has room, after filler bytes: with the lines far from the
// block's end, and with the block ending before, inside and after the
// first lines.
std::string renderIntoDocument(const Calls& calls, std::size_t filler) {
    DocumentStream document;
    document.document().put(std::string(filler, '#').data(), filler);
    JsonStreamWriterImpl writer(document);
    calls(writer);
    return document.str().substr(filler);
}

TEST(JsonStreamWriter, WritesTheLayout) {
    const struct {
        const char* name;
        Calls calls;
        std::string expected;
    } cases[] = {
        {"feed with a self link",
         [](JsonStreamWriterImpl& w) {
             w.startDocument().startFeed().writeId("x").startLinks().writeLinkSelf("u").endLinks().endFeed();
             w.endDocument();
         },
         "{\n"
         "  \"id\" : \"x\",\n"
         "  \"links\" : [\n"
         "    {\n"
         "      \"rel\" : \"self\",\n"
         "      \"href\" : \"u\"\n"
         "    }\n"
         "  ]\n"
         "}"},
        {"empty object and array", [](JsonStreamWriterImpl& w) { w.startObject().startArray().endArray().endObject(); },
         "{\n  [\n\n  ]\n}"},
        {"values by type",
         [](JsonStreamWriterImpl& w) {
             w.startObject();
             w.writeObjProperty("t", "true", JsonStreamWriter::booleanVal);
             w.writeObjProperty("T", "True", JsonStreamWriter::booleanVal);
             w.writeObjProperty("one", "1", JsonStreamWriter::booleanVal);
             w.writeObjProperty("n", "ignored", JsonStreamWriter::nullVal);
             w.writeObjProperty("i", "-5", JsonStreamWriter::intVal);
             w.writeObjProperty("d", "1.5e3", JsonStreamWriter::doubleVal);
             w.writeObjProperty("s", "say \"hi\"", JsonStreamWriter::stringVal);
             w.writeObjProperty("o", "{}", static_cast<JsonStreamWriter::JsonValType>(42));
             w.endObject();
         },
         "{\n  \"t\" : true,\n  \"T\" : false,\n  \"one\" : false,\n  \"n\" : null,\n  \"i\" : -5,\n"
         "  \"d\" : 1.5e3,\n  \"s\" : \"say \"hi\"\",\n  \"o\" : {}\n}"},
        {"qualified member names and the @type member",
         [](JsonStreamWriterImpl& w) {
             w.startObject();
             w.writeObjProperty(QName("urn:i", "Name", "inst"), "v", JsonStreamWriter::stringVal);
             w.writeObjProperty(QName("urn:i", "Name", ""), "w", JsonStreamWriter::stringVal);
             w.writeAtTypeValue(QName("urn:i", "CX_A", "inst"));
             w.endObject();
         },
         "{\n  \"inst$Name\" : \"v\",\n  \"Name\" : \"w\",\n  \"@type\" : \"urn:i\"\n}"},
        {"named objects declare their prefix once per branch",
         [](JsonStreamWriterImpl& w) {
             w.startObject().startObject(QName("urn:i", "Outer", "inst"));
             w.startObject(WXNSmrPtr<QName>(new QName("urn:i", "Inner", "inst"))).endObject();
             w.startObject(QName("urn:j", "Other", "inst")).endObject();
             w.writeNamespace(QName("urn:i", "x", "inst")).writeNamespace(QName("", "x", "p"));
             w.endObject().endObject();
         },
         "{\n"
         "  \"inst$Outer\" : {\n"
         "    \"xmlns$inst\" : \"urn:i\",\n"
         "    \"inst$Inner\" : {\n"
         "\n"
         "    },\n"
         "    \"inst$Other\" : {\n"
         "      \"xmlns$inst\" : \"urn:j\"\n"
         "    }\n"
         "  }\n"
         "}"},
        {"entry with content, arrays, actions and an inline feed",
         [](JsonStreamWriterImpl& w) {
             w.startEntry().writeUpdated("now").startContent().writeAtTypeValue(QName("urn:i", "CX", "inst"));
             w.startArray(QName("urn:i", "Vals", "inst")).writeArrayProperty("1", JsonStreamWriter::intVal);
             w.writeArrayProperty("a", JsonStreamWriter::stringVal).endArray().endContent();
             w.startActions().writeAction("urn:act").endActions();
             w.startLinks().writeLinkStart("rel", "h").writeExpandProperty("inline", "{\n}").writeLinkEnd();
             w.writeLinkNext("n").endLinks().endEntry();
         },
         "{\n"
         "  \"updated\" : \"now\",\n"
         "  \"content-type\" : \"application/json\",\n"
         "  \"content\" : {\n"
         "    \"@type\" : \"urn:i\",\n"
         "    \"inst$Vals\" : [\n"
         "      1,\n"
         "      \"a\"\n"
         "    ]\n"
         "  },\n"
         "  \"actions\" : [\n"
         "    {\n"
         "      \"rel\" : \"urn:act\"\n"
         "    }\n"
         "  ],\n"
         "  \"links\" : [\n"
         "    {\n"
         "      \"rel\" : \"rel\",\n"
         "      \"href\" : \"h\",\n"
         "      \"inline\" : {\n"
         "}\n"
         "    },\n"
         "    {\n"
         "      \"rel\" : \"next\",\n"
         "      \"href\" : \"n\"\n"
         "    }\n"
         "  ]\n"
         "}"},
        {"vs-xml type description",
         [](JsonStreamWriterImpl& w) {
             w.startObject().writeStartVSCType("urn:ns", "CX_A").writeStartVSCType("urn:ns", "CX_A");
             w.startAttributes().writeProperty("string", "Name", "generic").writeProperty("uint8", "R", "embedded");
             w.endAttributes().startRelationships().writeTypeRel("CX_B", "Dep", "CX_Assoc", "root/cimv2");
             w.endRelationships().startLinks().writeOtherLinks("/t/CX_A").endLinks().endObject();
         },
         "{\n"
         "  \"xmlns$vsc\" : \"" + VSC + "\",\n"
         "  \"xmlns$atom\" : \"" + A + "\",\n"
         "  \"xmlns$inst\" : \"urn:ns\",\n"
         "  \"name\" : \"CX_A\",\n"
         "  \"namespace\" : \"urn:ns\",\n"
         "  \"xmlns$atom\" : \"" + A + "\",\n"
         "  \"xmlns$inst\" : \"urn:ns\",\n"
         "  \"name\" : \"CX_A\",\n"
         "  \"namespace\" : \"urn:ns\",\n"
         "  \"attributes\" : [\n"
         "    {\n"
         "      \"name\" : \"Name\",\n"
         "      \"type\" : \"http://schemas.qumo.org/tavra/qumo/common/datatypes/generic:string\"\n"
         "    },\n"
         "    {\n"
         "      \"name\" : \"R\",\n"
         "      \"type\" : \"http://www.w3.org/2001/XMLSchema-datatypes:uint8\"\n"
         "    }\n"
         "  ],\n"
         "  \"relationships\" : [\n"
         "    {\n"
         "      \"name\" : \"CX_B\",\n"
         "      \"relType\" : \"CX_Assoc\",\n"
         "      \"type\" : \"" + REL + "root/cimv2/CX_Assoc/Dep\",\n"
         "      \"description\" : \"CX_Assoc\"\n"
         "    }\n"
         "  ],\n"
         "  \"links\" : [\n"
         "    {\n"
         "      \"rel\" : \"" + REL + "reln/PR_Create\",\n"
         "      \"href\" : \"/t/CX_A\"\n"
         "    },\n"
         "    {\n"
         "      \"rel\" : \"" + REL + "reln/PR_Update\",\n"
         "      \"href\" : \"/t/CX_A\"\n"
         "    },\n"
         "    {\n"
         "      \"rel\" : \"" + REL + "reln/instances\",\n"
         "      \"href\" : \"/t/CX_A/instances\"\n"
         "    }\n"
         "  ]\n"
         "}"},
        {"closing with nothing open still closes", [](JsonStreamWriterImpl& w) { w.endObject().endArray(); },
         "\n}\n]"},
    };
    const std::size_t block = tavra::writer::DocumentBuffer::BLOCK_SIZE;
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, render(c.calls)) << c.name;
        for (const std::size_t filler : {std::size_t(0), block - 200, block - 70, block - 40, block - 12, block - 1})
            EXPECT_EQ(c.expected, renderIntoDocument(c.calls, filler)) << c.name << ", " << filler;
    }
}

// An instance entry's head in one piece writes what the calls it stands
// for write, and leaves the writer where they leave it (the entry is
// finished by the same calls): first in a feed's entries and after another
// entry, nested deep enough that its lines are written piece by piece,
// with a tag and without, where the object's prefix is declared around it,
// where it is not and with no prefix; into a plain stream and into
// documents filled up to around a block's end. The tag's offset is where
// its value is.
TEST(JsonStreamWriter, InstanceEntryWritesWhatItsCallsWrite) {
    const QName tag("http://schemas.google.com/g/2005", "etag", "gd");
    const std::string value = "-------------------";
    const std::string href(200, 'h');
    const struct {
        const char* name;
        std::function<void(JsonStreamWriterImpl&)> around;
        int depth;  // objects to close after the entries' array
    } places[] = {
        {"first entry", [](JsonStreamWriterImpl& w) { w.startFeed().startEntries(); }, 1},
        {"after another entry",
         [](JsonStreamWriterImpl& w) { w.startFeed().startEntries().startEntry().endEntry(); }, 1},
        {"where the prefix is declared",
         [](JsonStreamWriterImpl& w) { w.startObject(QName("urn:cx", "outer", "i")).startEntries(); }, 1},
        // The self link's lines then at the deepest indentation written in
        // place, and one level deeper.
        {"nested deep",
         [](JsonStreamWriterImpl& w) {
             for (int level = 0; level < 28; ++level)
                 w.startObject();
             w.startEntries();
         },
         28},
        {"nested deeper",
         [](JsonStreamWriterImpl& w) {
             for (int level = 0; level < 29; ++level)
                 w.startObject();
             w.startEntries();
         },
         29},
    };
    const QName objects[] = {QName("urn:cx", "CX_Item", "i"), QName("urn:cx", "CX_Item", "")};
    for (const auto& place : places) {
        for (const bool tagged : {true, false}) {
            for (const QName& object : objects) {
                const auto finish = [&](JsonStreamWriterImpl& w) {
                    w.writeTextMember(object.prefixRef(), "Id", "k", JsonStreamWriter::stringVal, true);
                    w.endLinks();
                    w.writeTextMember(object.prefixRef(), "Id", "k", JsonStreamWriter::stringVal, true);
                    w.endContent().endEntry().endEntries();
                    for (int i = 0; i < place.depth; ++i)
                        w.endObject();
                };
                const Calls byCalls = [&](JsonStreamWriterImpl& w) {
                    place.around(w);
                    w.startEntry();
                    if (tagged)
                        w.writeObjProperty(tag, value, JsonStreamWriter::stringVal);
                    w.writeUpdated("2026-01-01T00:00:00Z")
                        .startLinks()
                        .writeLink("self", href)
                        .endLinks()
                        .startContent()
                        .writeAtTypeValue(object)
                        .writeNamespace(object)
                        .startLinks();
                    finish(w);
                };
                std::size_t tagAt = 0;
                const Calls whole = [&](JsonStreamWriterImpl& w) {
                    place.around(w);
                    w.startInstanceEntry(tagged ? &tag : nullptr, value, "2026-01-01T00:00:00Z", href, object, tagAt);
                    finish(w);
                };
                const std::string label = std::string(place.name) + (tagged ? ", tagged" : "") + ", prefix \"" +
                                          object.getPrefix() + "\"";
                const std::string expected = render(byCalls);
                EXPECT_EQ(expected, render(whole)) << label;
                const std::size_t block = tavra::writer::DocumentBuffer::BLOCK_SIZE;
                for (const std::size_t filler : {std::size_t(0), block - 2000, block - 500, block - 3}) {
                    EXPECT_EQ(expected, renderIntoDocument(byCalls, filler)) << label << ", after " << filler;
                    DocumentStream document;
                    document.document().put(std::string(filler, '#').data(), filler);
                    {
                        JsonStreamWriterImpl writer(document);
                        whole(writer);
                    }
                    EXPECT_EQ(expected, document.str().substr(filler)) << label << ", after " << filler;
                    if (tagged) {
                        EXPECT_EQ(value, document.read(tagAt, value.size())) << label << ", after " << filler;
                    }
                }
            }
        }
    }
}

// A member written from text as held tells whether name and text were
// clean: nothing to escape and no NUL in either.
TEST(JsonStreamWriter, TextMemberTellsWhetherItWasClean) {
    const struct {
        const char* name;
        std::string localName;
        std::string text;
        bool clean;      // named
        bool textClean;  // unnamed: no name is read
    } cases[] = {
        {"plain", "n", "abc", true, true},
        {"empty", "n", "", true, true},
        {"long", "n", std::string(300, 'x'), true, true},
        {"quote in the text", "n", "a\"b", false, false},
        {"NUL in the text", "n", std::string("ab\0c", 4), false, false},
        {"NUL after a long text", "n", std::string(300, 'x') + std::string(1, '\0'), false, false},
        {"control in the name", "n\x01", "abc", false, true},
    };
    for (const auto& c : cases) {
        for (const bool named : {true, false}) {
            tavra::writer::DocumentStream document;
            JsonStreamWriterImpl writer(document);
            bool clean = !c.clean;
            writer.startObject();
            writer.writeTextMember("p", c.localName, c.text, JsonStreamWriter::stringVal, named, &clean);
            EXPECT_EQ(named ? c.clean : c.textClean, clean) << c.name << ", named " << named;
        }
    }
}

// Lines indented deeper than those written in place, and the way back
// out, read as written piece by piece.
TEST(JsonStreamWriter, DeepLinesReadAsIntoAStream) {
    const Calls deep = [](JsonStreamWriterImpl& w) {
        for (int level = 0; level < 40; ++level)
            w.startObject(QName("", "o" + std::to_string(level), "")).writeObjProperty("n", "1", JsonStreamWriter::intVal);
        w.startArray().writeArrayProperty("x", JsonStreamWriter::stringVal).endArray();
        for (int level = 0; level < 40; ++level)
            w.endObject();
    };
    const std::string streamed = render(deep);
    EXPECT_NE(std::string::npos, streamed.find(std::string(80, ' ') + "\"n\" : 1"));
    for (const std::size_t filler : {std::size_t(0), tavra::writer::DocumentBuffer::BLOCK_SIZE - 1000})
        EXPECT_EQ(streamed, renderIntoDocument(deep, filler)) << filler;
}

TEST(JsonStreamWriter, DeclaringOutsideAnyObjectFailsAfterWriting) {
    const Calls cases[] = {
        [](JsonStreamWriterImpl& w) { w.writeNamespace(QName("urn:p", "x", "p")); },
        // endArray pops nothing, so the object's own record is gone again.
        [](JsonStreamWriterImpl& w) {
            w.startObject().startArray().endArray().endObject();
            w.writeNamespace(WXNSmrPtr<QName>(new QName("urn:p", "x", "p")));
        },
        [](JsonStreamWriterImpl& w) { w.writeStartVSCType("urn:ns", "CX"); },
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::ostringstream out;
        JsonStreamWriterImpl writer(out);
        try {
            cases[i](writer);
            ADD_FAILURE() << "no exception, case " << i;
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(0u, std::string(e.getMessage()).find("operator->()")) << i;
        }
        const std::string text = out.str();
        EXPECT_NE(std::string::npos, text.find("\"xmlns$")) << i << ": " << text;
    }
}

}  // namespace
