// A schema without one of the classes the masking-group handlers test
// against: the handlers name the class instead of using it. In a fresh
// process of its own, since a process keeps every class definition it
// read: another test's fuller schema would give it the class.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "QumoFreshProcess.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

using namespace methodargs;

using assoctest::AssocSession;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef tapi::Type T;

const char CCS[] = "Corv_ControllerConfigurationService";


}  // namespace

namespace {

// The shipped class definitions less one class, in a file of the test's
// own, removed afterwards.
class SchemaWithout {
public:
    explicit SchemaWithout(const std::string& className)
    {
        std::ifstream in(shippedFiles().classes);
        std::stringstream whole;
        whole << in.rdbuf();
        std::string text = whole.str();
        const std::size_t from = text.find("<Class Name=\"" + className + "\"");
        if (from == std::string::npos)
            throw std::runtime_error("no class " + className + " in the shipped definitions");
        const std::size_t to = text.find("</Class>", from);
        text.erase(from, to + std::string("</Class>").size() - from);
        char pattern[] = "/tmp/xmlsim_masking_prg_XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            throw std::runtime_error("no temporary file");
        ::close(fd);
        path = pattern;
        std::ofstream(path) << text;
    }
    ~SchemaWithout() { std::remove(path.c_str()); }
    std::string path;
};

// The handlers' answers without the class, in the fresh process.
void callWithoutTheClass()
{
    SchemaWithout schema("QX_TargetMaskingGroup");
    assoctest::DataFiles files = shippedFiles();
    files.classes = schema.path;
    AssocSession sim("76", "MaskingSchemaTest", true, {}, files);
    ASSERT_EQ(nullptr, sim.session().findClass("QX_TargetMaskingGroup", true));
    std::unique_ptr<xr::Session::InstanceVector> services(
        sim.session().FindInstanceRefInInstIDMap(":Corv_ControllerConfigurationService%"));
    ASSERT_TRUE(services && !services->empty());
    const tapi::InstanceRef service = services->front();
    const tapi::MethodDef& create = sim.cls(CCS).getMethod("CreateGroup", false);
    struct Call {
        const char* method;
        uint16_t type;  // CreateGroup's Type, 0 for the other methods
        bool fails;
    };
    for (const Call& c : {Call{"CreateGroup", 3, true}, Call{"CreateGroup", 4, false},
                          Call{"AddMembers", 0, true}, Call{"RemoveMembers", 0, true},
                          Call{"VantorMoveMembers", 0, false}}) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.type));
        tapi::ParameterSet set;
        if (c.type != 0) {
            set.add(tapi::Parameter(create.getParameter("GroupName"), text("SG1")));
            set.add(tapi::Parameter(create.getParameter("Type"), u16(c.type)));
        }
        try {
            const tapi::Value answer = service->invokeMethod(c.method, set);
            EXPECT_FALSE(c.fails) << "answered " << answer.toString();
            EXPECT_EQ(c.type != 0 ? 0 : 4096, answer.getSint32());
        } catch (const tapi::Exception& e) {
            EXPECT_TRUE(c.fails) << e.detail();
            EXPECT_EQ(tapi::ERROR_FAMILY_NOT_FOUND, e.family());
            EXPECT_EQ("class QX_TargetMaskingGroup not found\n", std::string(e.detail()));
        }
    }
}

TEST(MaskingSchema, AMissingClassIsNamed)
{
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess(
        [] {
            callWithoutTheClass();
            return qumo_test::failuresSoFar() == 0 ? 0 : 1;
        },
        true);
    EXPECT_EQ(0, end.exitCode) << "signal " << end.signal << "\n" << end.out;
}

}  // namespace
