// Loading libraries and program modules by base name.
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_module.h"
#include "module/si_module_internal.h"

namespace {

// Frees a malloc'ed text when the test is done with it.
struct HeapText {
    char *p = nullptr;
    ~HeapText() { free(p); }
    std::string str() const { return p != nullptr ? p : "<null>"; }
};

// dlopen without loading: non-null only when the module is in the process.
bool IsLoaded(const char *file)
{
    void *h = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr)
        return false;
    dlclose(h);
    return true;
}

TEST(ModuleNames, LibraryAndProgramNames)
{
    struct Case {
        bool program;
        const char *base;
        dv_err_t err;
        const char *file;
    } cases[] = {
        {false, "foo", 0, "libfoo.so"},
        {false, "dv_zedavu", 0, "libdv_zedavu.so"},
        {false, "foo.so", SI_ENOEXTENSION, nullptr},
        {false, "foo.so.1", SI_ENOEXTENSION, nullptr},
        {false, "a.sox", SI_ENOEXTENSION, nullptr},
        {false, "x.po", 0, "libx.po.so"},
        {false, "dir/foo", SI_EBADPATH, nullptr},
        {false, "/foo.so", SI_EBADPATH, nullptr},
        {true, "shutdown", 0, "shutdown.po"},
        {true, "x.po", SI_ENOEXTENSION, nullptr},
        {true, "x.pox", SI_ENOEXTENSION, nullptr},
        {true, "x.so", 0, "x.so.po"},
        {true, "a/b", SI_EBADPATH, nullptr},
    };
    for (const Case &c : cases) {
        HeapText name;
        dv_err_t err = c.program ? si_program_name(c.base, &name.p)
                                 : dv_si_base_to_library_name(c.base, &name.p);
        EXPECT_EQ(err, c.err) << (c.program ? "program " : "library ") << c.base;
        if (c.file != nullptr)
            EXPECT_EQ(name.str(), c.file) << c.base;
        else
            EXPECT_EQ(name.p, nullptr) << c.base;
    }
    char *name = nullptr;
    EXPECT_EQ(dv_si_base_to_library_name(nullptr, &name), EFAULT);
    EXPECT_EQ(si_program_name(nullptr, &name), EFAULT);
}

TEST(ModuleNames, LibraryFileToBase)
{
    struct Case {
        const char *file;
        dv_err_t err;
        const char *base;
    } cases[] = {
        {"/opt/x/libfoo.so", 0, "foo"},
        {"libfoo.so", 0, "foo"},
        {"libver_zedavu.so", 0, "ver_zedavu"},
        {"libabcd", 0, "a"},
        {"foo.so", ENOSYS, nullptr},
        {"/usr/lib/foo.so", ENOSYS, nullptr},
        {"/lib/foo.so", ENOSYS, nullptr},
        {"lib.so", EINVAL, nullptr},
        {"libab", EINVAL, nullptr},
    };
    for (const Case &c : cases) {
        HeapText base;
        EXPECT_EQ(si_library_name_to_base(c.file, &base.p), c.err) << c.file;
        if (c.base != nullptr)
            EXPECT_EQ(base.str(), c.base) << c.file;
        else
            EXPECT_EQ(base.p, nullptr) << c.file;
    }
}

TEST(ModuleLoaderError, MapsLoaderTexts)
{
    struct Case {
        const char *text;
        dv_err_t err;
        const char *message;  // null: none handed back
    } cases[] = {
        {nullptr, SI_ELOADERR, nullptr},
        {"open failed: errno=13", 13, nullptr},
        {"x: errno=2 (no such file)", 2, nullptr},
        {"errno=0 odd", SI_ELOADERR, "errno=0 odd"},
        {"errno=-4", SI_ELOADERR, "errno=-4"},
        {"ld.so.1: prog: fatal: libx.so: open failed", SI_ELOADERR, "libx.so: open failed"},
        {"fatal:no blank", SI_ELOADERR, "no blank"},
        {"ld.so.1: relocation error", SI_ELOADERR, "relocation error"},
        {"libq.so: cannot open shared object file", SI_ELOADERR,
         "libq.so: cannot open shared object file"},
    };
    for (const Case &c : cases) {
        HeapText msg;
        EXPECT_EQ(si_module_loader_error(c.text, &msg.p), c.err)
            << (c.text != nullptr ? c.text : "<null>");
        if (c.message != nullptr)
            EXPECT_EQ(msg.str(), c.message) << c.text;
        else
            EXPECT_EQ(msg.p, nullptr) << (c.text != nullptr ? c.text : "<null>");
    }
}

TEST(ModuleLoaderError, LoggedWithoutMessagePointer)
{
    testing::internal::CaptureStderr();
    dv_err_t err = si_module_loader_error("ld.so.1: p: fatal: libgone.so: gone", nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, SI_ELOADERR);
    EXPECT_NE(out.find("libgone.so: gone"), std::string::npos) << out;
    EXPECT_EQ(out.find("fatal:"), std::string::npos) << out;
}

TEST(ModuleLoad, LibraryByBaseName)
{
    char *msg = reinterpret_cast<char *>(&msg);  // must be reset to null
    dv_lhandle_t h = nullptr;
    ASSERT_EQ(dv_si_library_nload("dvtestmod", &msg, &h), 0);
    EXPECT_EQ(msg, nullptr);
    ASSERT_NE(h, nullptr);

    auto twice = reinterpret_cast<int (*)(int)>(dv_si_lib_entry(h, "dvtestmod_twice"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(21), 42);
    auto value = static_cast<int *>(dv_si_lib_find_symbol(h, nullptr, "dvtestmod_value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 42);
    EXPECT_EQ(dv_si_lib_entry(h, "no_such_symbol_here"), nullptr);
    EXPECT_EQ(dv_si_library_unload(h), 0);
}

TEST(ModuleLoad, RefusedNamesLoadNothing)
{
    struct Case {
        const char *base;
        dv_err_t err;
    } cases[] = {
        {"dvtestmod.so", SI_ENOEXTENSION},
        {"../lib/dvtestmod", SI_EBADPATH},
        {nullptr, EFAULT},
    };
    for (const Case &c : cases) {
        char *msg = reinterpret_cast<char *>(&msg);  // must be reset to null
        dv_lhandle_t h = nullptr;
        EXPECT_EQ(dv_si_library_nload(c.base, &msg, &h), c.err)
            << (c.base != nullptr ? c.base : "<null>");
        EXPECT_EQ(msg, nullptr);
        EXPECT_EQ(h, nullptr);
    }
    EXPECT_EQ(dv_si_library_load("dvtestmod.so", nullptr), SI_ENOEXTENSION);
}

TEST(ModuleLoad, MissingLibraryHandsBackOrLogsLoaderText)
{
    HeapText msg;
    dv_lhandle_t h = nullptr;
    EXPECT_EQ(dv_si_library_nload("qumo_no_such_library", &msg.p, &h), SI_ELOADERR);
    EXPECT_EQ(h, nullptr);
    ASSERT_NE(msg.p, nullptr);
    EXPECT_NE(msg.str().find("libqumo_no_such_library.so"), std::string::npos) << msg.str();

    testing::internal::CaptureStderr();
    dv_err_t err = dv_si_library_load("qumo_no_such_library", nullptr);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, SI_ELOADERR);
    EXPECT_NE(out.find("libqumo_no_such_library.so"), std::string::npos) << out;
}

TEST(ModuleLoad, ProgramModuleEntry)
{
    si_program_entrypoint_t entry = nullptr;
    char *msg = nullptr;
    ASSERT_EQ(dv_si_program_load("dvtestprog", &msg, &entry), 0) << (msg ? msg : "");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(IsLoaded("dvtestprog.po"));
    char arg[] = "hello";
    char *argv[] = {arg, nullptr};
    EXPECT_EQ(entry(argv), static_cast<void *>(arg));

    // The stand-in of the shutdown module; only its entry is looked at here.
    si_program_entrypoint_t shut = nullptr;
    ASSERT_EQ(dv_si_program_load("shutdown", nullptr, &shut), 0);
    void *h = dlopen("shutdown.po", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<void *>(shut), dlsym(h, "si_main"));
    dlclose(h);
}

TEST(ModuleLoad, ProgramWithoutEntryIsUnloaded)
{
    si_program_entrypoint_t entry = nullptr;
    char *msg = nullptr;
    EXPECT_EQ(dv_si_program_load("dvtestnomain", &msg, &entry), SI_ENOTPROG);
    EXPECT_EQ(msg, nullptr);
    EXPECT_EQ(entry, nullptr);
    EXPECT_FALSE(IsLoaded("dvtestnomain.po"));
}

TEST(ModuleLoad, ProgramArgumentsChecked)
{
    si_program_entrypoint_t entry = nullptr;
    EXPECT_EQ(dv_si_program_load(nullptr, nullptr, &entry), EFAULT);
    EXPECT_EQ(dv_si_program_load("dvtestprog", nullptr, nullptr), EFAULT);
    EXPECT_EQ(dv_si_program_load("dvtestprog.po", nullptr, &entry), SI_ENOEXTENSION);
    EXPECT_EQ(dv_si_program_load("x/dvtestprog", nullptr, &entry), SI_EBADPATH);
    HeapText msg;
    EXPECT_EQ(dv_si_program_load("qumo_no_such_program", &msg.p, &entry), SI_ELOADERR);
    EXPECT_NE(msg.str().find("qumo_no_such_program.po"), std::string::npos) << msg.str();
}

TEST(ModuleLoad, UnloadAndLists)
{
    EXPECT_EQ(dv_si_library_unload(nullptr), 0);

    dv_module_list_t list = reinterpret_cast<dv_module_list_t>(&list);
    EXPECT_EQ(dv_si_module_create_list(nullptr), EINVAL);
    EXPECT_EQ(dv_si_module_create_list(&list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(dv_si_module_destroy_list(list), 0);
}

TEST(ModuleComponent, RegistersLoaderErrors)
{
    EXPECT_EQ(dv_si_module_component_init(), 0);
    EXPECT_STREQ(dv_si_strerror(SI_EBADPATH), "Module names cannot contain a path separator");
    EXPECT_STREQ(dv_si_error_name(SI_ENOTPROG), "SI_ENOTPROG");
    EXPECT_STREQ(dv_si_strerror(SI_ELOADERR), "Dynamic loader error");
}

}  // namespace
