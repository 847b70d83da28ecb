// libFuzzer target of the value conversions of the data files' texts: the
// first byte is a type code, the rest lines of text. Each line is converted
// alone and all together as an array, typed from a type text, split at the
// separators, and given to one instance as XML property records
// ("name|type|key|value|values..."). Refusals are the object layer's
// exceptions; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "PRGParser.h"
#include "ScratchDir.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;

namespace {

const std::string FIXTURES = std::string(XMLSIM_TEST_DIR) + "/fixtures/instance/";

struct Fixture {
    Fixture()
    {
        const std::string prefix = "FuzzConvert/com.vantor.pelk.tirsa.xmlreader.Session.";
        com::vantor::pelk::bexl::io::Properties config;
        config.setProperty("db.dir", dir.path());
        config.setProperty(prefix + "xmlfilepath", FIXTURES + "instances.xml");
        config.setProperty(prefix + "prgxmlfilepath", FIXTURES + "classes_prg.xml");
        simulated = new xr::Session("FuzzConvert", config);
        session = api::SessionRef(simulated);
        std::string ns;
        for (const api::ClassDef* def :
             xr::PRGParser().processPRGXML(FIXTURES + "classes_prg.xml", &ns)) {
            if (def->getName() == "TST_Volume")
                volume = def;
        }
        if (volume == nullptr)
            std::abort();
    }
    ~Fixture() { session = api::SessionRef(); }
    xmlsimfuzz::ScratchDir dir{"fuzz_xmlsim_convert"};
    xr::Session* simulated = nullptr;
    api::SessionRef session;
    const api::ClassDef* volume = nullptr;
};

std::vector<std::string> cut(const std::string& text, char at)
{
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        const std::string::size_type end = text.find(at, from);
        parts.push_back(text.substr(from, end == std::string::npos ? end : end - from));
        if (end == std::string::npos)
            return parts;
        from = end + 1;
    }
}

void convertOne(const std::string& text, api::Type::TypeE type, const api::SessionRef& session)
{
    try {
        const api::Value value = xr::Instance::Convert(text, type, session);
        if (value.isAssigned() && value.getType().getBase() != api::Type::TYPE_REFERENCE)
            (void)value.toString();
    } catch (const api::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    const api::Type::TypeE type = static_cast<api::Type::TypeE>(data[0]);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::vector<std::string> lines = cut(text, '\n');

    for (const std::string& line : lines) {
        convertOne(line, type, fixture.session);
        convertOne(line, api::Type::baseType(type), fixture.session);
        (void)xr::Instance::getPropertyDataType(line);
        for (int mode = -1; mode <= 5; ++mode) {
            (void)xr::Instance::split(line, "-+-", mode);
            (void)xr::Instance::split(line, "+", mode);
        }
    }
    try {
        (void)xr::Instance::Convert(lines, api::Type::arrayType(type), fixture.session);
    } catch (const api::Exception&) {
    }

    // The same texts as records of one volume.
    api::PropertySet keys(2);
    keys.add(api::Property(fixture.volume->getProperty("SystemName"),
                           api::Value("SYS+1", api::Type::TYPE_STRING)));
    keys.add(api::Property(fixture.volume->getProperty("DeviceID"),
                           api::Value("00001", api::Type::TYPE_STRING)));
    const api::InstanceRef made = xr::Instance::NewInstance(fixture.session, *fixture.volume, keys,
                                                            keys);
    std::vector<xr::XMLProperty> records;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = cut(line, '|');
        xr::XMLProperty record;
        record.SetName(fields[0]);
        record.SetType(fields.size() > 1 ? fields[1] : std::string());
        record.SetIsKey(fields.size() > 2 ? fields[2] : std::string());
        record.SetValue(fields.size() > 3 ? fields[3] : std::string());
        if (fields.size() > 4)
            record.SetValues(std::vector<std::string>(fields.begin() + 4, fields.end()));
        records.push_back(record);
    }
    dynamic_cast<xr::Instance&>(*made).setNonKeyProperties(records);
    // And as the session's records behind a population.
    fixture.simulated->SetTempXMLProps(records);
    try {
        made->assurePopulated();
    } catch (const std::exception&) {
        // A malformed date-time or an unknown code ends the population.
    }
    fixture.simulated->SetTempXMLProps({});
    // A lookup that misses leaves an empty entry: drop them, so a long run
    // keeps its size.
    for (const std::string& line : lines) {
        xr::Load load;
        fixture.simulated->RemoveInstanceRefToInstIDMap(load, line);
        const std::vector<std::string> fields = cut(line, '|');
        for (std::size_t i = 3; i < fields.size(); ++i)
            fixture.simulated->RemoveInstanceRefToInstIDMap(load, fields[i]);
    }
    return 0;
}
