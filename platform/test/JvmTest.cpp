// The embedded Java VM: loading libjvm (none, one without the entry point,
// the JDK's through DV_JDK_HOME), creating the VM, calling static String[]
// methods with arrays built by the layer, and pending Java exceptions.
//
// The JDK is found through DV_JDK_HOME, JAVA_HOME or the javac on the PATH;
// the test classes are compiled with that javac at test time.
#if __has_include(<jni.h>)

#include <dlfcn.h>
#include <errno.h>
#include <ftw.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_test_util.h"

#include "dv_si_error.h"
#include "dv_si_jvm.h"
#include "dv_si_module.h"
#include "dv_si_sanitizer.h"

// A process that hosts a VM cannot be leak-checked: the checker's thread
// faults walking the VM's memory at exit. The VM's signal handlers replace
// the sanitizer's, which it allows by default.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

std::string recordedJdk;
int jdkRecords = 0;
using SetJdkFn = void (*)(const char *);

}  // namespace

// Sees what the VM start tells the stack traces.
extern "C" void si_stacktrace_set_jdk(const char *jdk_home)
{
    ++jdkRecords;
    recordedJdk = jdk_home != nullptr ? jdk_home : "";
    static auto real = reinterpret_cast<SetJdkFn>(dlsym(RTLD_NEXT, "si_stacktrace_set_jdk"));
    if (real != nullptr)
        real(jdk_home);
}

namespace {

using core_test::TempDir;
using core_test::EnvVar;

bool is_file(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_jdk(const std::string &dir)
{
    return !dir.empty() && is_file(dir + "/bin/javac") && is_file(dir + "/lib/server/libjvm.so");
}

// DV_JDK_HOME, else JAVA_HOME, else the JDK of the javac on the PATH (with
// its links resolved); empty when there is none.
std::string find_jdk()
{
    for (const char *var : {"DV_JDK_HOME", "JAVA_HOME"}) {
        const char *v = getenv(var);
        if (v != nullptr && is_jdk(v))
            return v;
    }
    const char *path = getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string javac = (dir.empty() ? "." : dir) + "/javac";
        if (access(javac.c_str(), X_OK) != 0)
            continue;
        char real[PATH_MAX];
        if (realpath(javac.c_str(), real) == nullptr)
            continue;
        std::string home = real;
        for (int up = 0; up < 2; ++up)
            home = home.substr(0, home.rfind('/'));  // drop "/javac", "/bin"
        if (is_jdk(home))
            return home;
    }
    return "";
}

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

bool copy_file(const std::string &from, const std::string &to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    return in.good() && static_cast<bool>(out);
}

// Runs argv and waits; true when it exited with status 0.
bool run(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool jvm_already_loaded()
{
    void *h = dlopen("libjvm.so", RTLD_LAZY | RTLD_NOLOAD);
    if (h == nullptr)
        return false;
    dlclose(h);
    return true;
}

std::string build_lib_dir()
{
    const char *build = getenv("QUMO_BUILD_DIR");
    if (build != nullptr && *build)
        return std::string(build) + "/lib";
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    std::string dir(exe, static_cast<size_t>(n));
    dir = dir.substr(0, dir.rfind('/'));  // bin
    return dir.substr(0, dir.rfind('/')) + "/lib";
}

// ---- Without a usable VM library ----------------------------------------

TEST(JvmLoad, NoLibraryMeansNotEnabled)
{
    if (jvm_already_loaded())
        GTEST_SKIP() << "libjvm.so is already loaded in this process";
    TempDir notAJdk;
    EnvVar jdk("DV_JDK_HOME", notAJdk.path().c_str());
    dv_jvm_t vm = {};
    if (dv_si_jvm_enabled(&vm))
        GTEST_SKIP() << "libjvm.so is on the loader's search path here";
    EXPECT_EQ(vm.libhandle, nullptr);

    JavaVMInitArgs args = {};
    EXPECT_EQ(dv_si_jvm_create(&vm, &args), SI_ELOADERR);
    EXPECT_EQ(vm.jvm, nullptr);
    EXPECT_EQ(vm.libhandle, nullptr);

    EnvVar noJdk("DV_JDK_HOME", nullptr);
    EXPECT_FALSE(dv_si_jvm_enabled(&vm));
    EXPECT_EQ(dv_si_jvm_create(&vm, &args), SI_ELOADERR);
}

TEST(JvmLoad, LibraryWithoutCreateEntry)
{
    if (jvm_already_loaded())
        GTEST_SKIP() << "libjvm.so is already loaded in this process";
    std::string fake = build_lib_dir() + "/libdvtestfakejvm.so";
    ASSERT_TRUE(is_file(fake)) << fake;
    TempDir home;
    ASSERT_EQ(mkdir((home.path() + "/lib").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((home.path() + "/lib/server").c_str(), 0755), 0);
    ASSERT_TRUE(copy_file(fake, home.path() + "/lib/server/libjvm.so"));
    EnvVar jdk("DV_JDK_HOME", home.path().c_str());

    dv_jvm_t vm = {};
    ASSERT_TRUE(dv_si_jvm_enabled(&vm));
    if (dv_si_lib_entry(vm.libhandle, "dvtestfakejvm_marker") == nullptr)
        GTEST_SKIP() << "a real libjvm.so is on the loader's search path here";

    int records = jdkRecords;
    JavaVMInitArgs args = {};
    EXPECT_EQ(dv_si_jvm_create(&vm, &args), JVMI_ENOCREATE);
    EXPECT_EQ(args.version, JNI_VERSION_1_2);
    EXPECT_EQ(vm.jvm, nullptr);
    EXPECT_EQ(jdkRecords, records) << "a JDK without bin/jstack was recorded";
}

// ---- With the JDK's VM ----------------------------------------------------

const char kProbe[] = R"(
public class Probe {
    public static String last;
    public static int calls;
    public static void record(String[] a) { calls++; last = a.length + ":" + String.join("|", a); }
    public static void single(String a) { }
    public static void explode(String[] a) { throw new IllegalStateException("boom " + a.length); }
}
)";
const char kNoMain[] = R"(
public class NoMain {
    public void main(String[] a) { }
}
)";
const char kThrower[] = R"(
public class Thrower {
    public static void main(String[] a) { throw new RuntimeException("main threw"); }
}
)";
const char kInner[] = R"(
package pkg;
public class Inner {
    public static String seen;
    public static void main(String[] a) { seen = String.join(",", a); }
}
)";

class JvmVm : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef DV_SI_UNDER_TSAN
        skip_ = "ThreadSanitizer cannot follow the Java VM, which is built without it";
        return;
#endif
        jdk_ = find_jdk();
        if (jdk_.empty()) {
            skip_ = "no JDK found (DV_JDK_HOME, JAVA_HOME or javac on the PATH)";
            return;
        }
        classes_ = new TempDir;
        const std::string &dir = classes_->path();
        std::vector<std::string> javac = {jdk_ + "/bin/javac", "-d", dir};
        for (auto src : {std::make_pair("Probe", kProbe), std::make_pair("NoMain", kNoMain),
                         std::make_pair("Thrower", kThrower), std::make_pair("Inner", kInner)}) {
            std::string file = dir + "/" + src.first + ".java";
            if (!write_file(file, src.second)) {
                setupError_ = "cannot write " + file;
                return;
            }
            javac.push_back(file);
        }
        if (!run(javac)) {
            setupError_ = "javac failed";
            return;
        }

        jdkEnv_ = new EnvVar("DV_JDK_HOME", jdk_.c_str());
        classPath_ = "-Djava.class.path=" + dir;
        errorFile_ = "-XX:ErrorFile=" + dir + "/hs_err_%p.log";
        std::string unknown = "-Xqumo-not-an-option";
        JavaVMOption options[4];
        const std::string *texts[] = {&classPath_, &errorFile_, &reduceSignals_, &unknown};
        for (int i = 0; i < 4; ++i) {
            options[i].optionString = const_cast<char *>(texts[i]->c_str());
            options[i].extraInfo = nullptr;
        }
        // The layer sets the version and the tolerance of unknown options.
        JavaVMInitArgs args = {};
        args.version = 0;
        args.ignoreUnrecognized = JNI_FALSE;
        args.nOptions = 4;
        args.options = options;
        jdkRecordsBefore_ = jdkRecords;
        createResult_ = dv_si_jvm_create(&vm_, &args);
        versionAfter_ = args.version;
        ignoreAfter_ = args.ignoreUnrecognized;
    }

    static void TearDownTestSuite()
    {
        dv_si_jvm_destroy(&vm_);
        delete jdkEnv_;
        delete classes_;
    }

    void SetUp() override
    {
        if (!skip_.empty())
            GTEST_SKIP() << skip_;
        ASSERT_EQ(setupError_, "");
        ASSERT_EQ(createResult_, 0) << dv_si_strerror(createResult_);
        env_ = vm_.env;
    }

    void TearDown() override
    {
        if (env_ != nullptr && env_->ExceptionCheck()) {
            env_->ExceptionClear();
            ADD_FAILURE() << "a Java exception was left pending";
        }
    }

    jobjectArray strings(std::vector<const char *> texts)
    {
        return si_JVMNewStringArray(&vm_, texts.data(), static_cast<int>(texts.size()));
    }

    std::string static_string(const char *cls, const char *field)
    {
        jclass c = env_->FindClass(cls);
        if (c == nullptr)
            return "<no class>";
        jfieldID f = env_->GetStaticFieldID(c, field, "Ljava/lang/String;");
        std::string out = "<no field>";
        if (f != nullptr) {
            jstring s = static_cast<jstring>(env_->GetStaticObjectField(c, f));
            out = "<null>";
            if (s != nullptr) {
                const char *utf = env_->GetStringUTFChars(s, nullptr);
                out = utf;
                env_->ReleaseStringUTFChars(s, utf);
                env_->DeleteLocalRef(s);
            }
        }
        env_->DeleteLocalRef(c);
        return out;
    }

    static std::string jdk_;
    static std::string skip_;
    static std::string setupError_;
    static TempDir *classes_;
    static EnvVar *jdkEnv_;
    static std::string classPath_;
    static std::string errorFile_;
    static std::string reduceSignals_;
    static dv_jvm_t vm_;
    static dv_err_t createResult_;
    static jint versionAfter_;
    static jboolean ignoreAfter_;
    static int jdkRecordsBefore_;

    JNIEnv *env_ = nullptr;
};

std::string JvmVm::jdk_;
std::string JvmVm::skip_;
std::string JvmVm::setupError_;
TempDir *JvmVm::classes_ = nullptr;
EnvVar *JvmVm::jdkEnv_ = nullptr;
std::string JvmVm::classPath_;
std::string JvmVm::errorFile_;
// The process's own signal thread handles the control signals.
std::string JvmVm::reduceSignals_ = "-Xrs";
dv_jvm_t JvmVm::vm_ = {};
dv_err_t JvmVm::createResult_ = -1;
jint JvmVm::versionAfter_ = 0;
jboolean JvmVm::ignoreAfter_ = JNI_FALSE;
int JvmVm::jdkRecordsBefore_ = 0;

TEST_F(JvmVm, CreatedThroughTheJdkWithJni12)
{
    EXPECT_NE(vm_.jvm, nullptr);
    EXPECT_NE(vm_.env, nullptr);
    EXPECT_NE(vm_.libhandle, nullptr);
    EXPECT_EQ(versionAfter_, JNI_VERSION_1_2);
    EXPECT_EQ(versionAfter_, 0x10002);
    EXPECT_EQ(ignoreAfter_, JNI_TRUE);
    EXPECT_TRUE(dv_si_jvm_enabled(&vm_));
    EXPECT_FALSE(dv_si_jvm_isException(&vm_));
    // The JDK has bin/jstack, so traces of this process use it.
    EXPECT_EQ(jdkRecords, jdkRecordsBefore_ + 1);
    EXPECT_EQ(recordedJdk, jdk_);
}

TEST_F(JvmVm, StaticMethodReceivesTheStrings)
{
    struct {
        const char *label;
        std::vector<const char *> texts;
        std::string seen;
    } cases[] = {
        {"three, one empty, one not ASCII", {"alpha", "", "gamma \xc3\xbc"},
         "3:alpha||gamma \xc3\xbc"},
        {"one", {"only"}, "1:only"},
        {"none", {}, "0:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        jobjectArray array = strings(c.texts);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(env_->GetArrayLength(array), static_cast<jsize>(c.texts.size()));
        EXPECT_EQ(dv_si_jvm_invokeStaticVoid(&vm_, "Probe", "record", array), 0);
        EXPECT_EQ(static_string("Probe", "last"), c.seen);
        env_->DeleteLocalRef(array);
    }

    jobjectArray array = strings({"a", "b"});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(dv_si_jvm_invokeMain(&vm_, "pkg/Inner", array), 0);
    EXPECT_EQ(static_string("pkg/Inner", "seen"), "a,b");
    env_->DeleteLocalRef(array);
}

TEST_F(JvmVm, MissingClassOrMethod)
{
    jobjectArray array = strings({"x"});
    ASSERT_NE(array, nullptr);
    struct {
        const char *label;
        const char *cls;
        const char *method;
        dv_err_t expected;
    } cases[] = {
        {"no such class", "NoSuchClassAnywhere", "main", JVMI_ECLASSNFND},
        {"dotted name is not a JNI name", "pkg.Inner", "main", JVMI_ECLASSNFND},
        {"main is not static", "NoMain", "main", JVMI_EMETHODNFND},
        {"no method of that name", "Probe", "absent", JVMI_EMETHODNFND},
        {"takes a String, not a String[]", "Probe", "single", JVMI_EMETHODNFND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(dv_si_jvm_invokeStaticVoid(&vm_, c.cls, c.method, array), c.expected);
        // The VM's own error stays pending for the caller to show or clear.
        EXPECT_TRUE(dv_si_jvm_isException(&vm_));
        env_->ExceptionClear();
    }
    EXPECT_EQ(dv_si_jvm_invokeMain(&vm_, "NoSuchClassAnywhere", array), JVMI_ECLASSNFND);
    env_->ExceptionClear();
    EXPECT_EQ(dv_si_jvm_invokeMain(&vm_, "NoMain", array), JVMI_EMETHODNFND);
    env_->ExceptionClear();
    env_->DeleteLocalRef(array);

    EXPECT_EQ(dv_si_jvm_invokeStaticVoid(&vm_, nullptr, "main", nullptr), EINVAL);
    EXPECT_EQ(dv_si_jvm_invokeStaticVoid(&vm_, "Probe", nullptr, nullptr), EINVAL);
    dv_jvm_t none = {};
    EXPECT_EQ(dv_si_jvm_invokeMain(&none, "Probe", nullptr), EINVAL);
}

TEST_F(JvmVm, ThrownExceptionIsShownOnce)
{
    jobjectArray array = strings({});
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(dv_si_jvm_invokeMain(&vm_, "Thrower", array), JVMI_EXCEPTION);
    EXPECT_TRUE(dv_si_jvm_isException(&vm_));

    testing::internal::CaptureStderr();
    dv_err_t first = dv_si_jvm_showException(&vm_, "while running Thrower");
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(first, JVMI_EXCEPTION);
    size_t text = shown.find("while running Thrower\n");
    size_t what = shown.find("java.lang.RuntimeException: main threw");
    EXPECT_NE(text, std::string::npos) << shown;
    EXPECT_NE(what, std::string::npos) << shown;
    EXPECT_LT(text, what) << shown;
    EXPECT_FALSE(dv_si_jvm_isException(&vm_));

    testing::internal::CaptureStderr();
    EXPECT_EQ(dv_si_jvm_showException(&vm_, "again"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Any static String[] method; without a text only the VM writes.
    EXPECT_EQ(dv_si_jvm_invokeStaticVoid(&vm_, "Probe", "explode", array), JVMI_EXCEPTION);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dv_si_jvm_showException(&vm_, nullptr), JVMI_EXCEPTION);
    shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("java.lang.IllegalStateException: boom 0"), std::string::npos) << shown;
    env_->DeleteLocalRef(array);
}

TEST_F(JvmVm, StringArrayEdges)
{
    jobjectArray empty = si_JVMNewStringArray(&vm_, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(env_->GetArrayLength(empty), 0);
    env_->DeleteLocalRef(empty);

    const char *withNull[] = {"a", nullptr};
    EXPECT_EQ(si_JVMNewStringArray(&vm_, withNull, 2), nullptr);
    EXPECT_EQ(si_JVMNewStringArray(&vm_, withNull, -1), nullptr);
    EXPECT_EQ(si_JVMNewStringArray(&vm_, nullptr, 1), nullptr);
    EXPECT_FALSE(dv_si_jvm_isException(&vm_));
}

TEST_F(JvmVm, OnlyOneVmPerProcess)
{
    dv_jvm_t other = {};
    JavaVMInitArgs args = {};
    EXPECT_EQ(dv_si_jvm_create(&other, &args), JVMI_ECREATE);
    EXPECT_EQ(other.jvm, nullptr);
    EXPECT_EQ(other.env, nullptr);
    EXPECT_NE(other.libhandle, nullptr);
}

}  // namespace

#else  // no <jni.h>

#include <gtest/gtest.h>

TEST(JvmVm, NeedsAJdk)
{
    GTEST_SKIP() << "built without a JDK's jni.h: the embedded VM is left out of this build";
}

#endif
