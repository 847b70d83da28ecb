// The Java bridge with the JDK's VM: start options, Java exceptions, lookups,
// argument sets, the call families, the wrappers and the credential natives
// share one VM made by the first case; each life-cycle case runs in a
// process of its own, since a process creates its VM at most once.
//
// The test classes are compiled with javac by the build (bridge.jar); the
// credential natives talk to the authority program of the authority tests.
#if __has_include(<jni.h>)

#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_Closure.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Exception.h"
#include "CI_JVM.h"
#include "CI_JVMObjects.h"
#include "CI_JavaArgs.h"
#include "CI_RedString_U.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "dv_si_jvm.h"
#include "dv_si_sanitizer.h"
#include "dv_si_security.h"
#include "zedavu_test_util.h"

// A process that hosts a VM cannot be leak-checked: the checker's thread
// faults walking the VM's memory at exit.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using zvtest::str;

// ---- Counting a thread's global references --------------------------------

std::atomic<long> newRefs{0};
std::atomic<long> deleteRefs{0};
std::atomic<long> stringLookups{0};
const JNINativeInterface_* realTable = nullptr;
JNINativeInterface_ countingTable;

jobject JNICALL countNew(JNIEnv* env, jobject obj)
{
    ++newRefs;
    return realTable->NewGlobalRef(env, obj);
}

void JNICALL countDelete(JNIEnv* env, jobject obj)
{
    ++deleteRefs;
    realTable->DeleteGlobalRef(env, obj);
}

jclass JNICALL countFind(JNIEnv* env, const char* name)
{
    if (strcmp(name, "java/lang/String") == 0)
        ++stringLookups;
    return realTable->FindClass(env, name);
}

// The thread's environment goes through a copy of its function table whose
// entries for global references and class lookups count and forward.
void countThrough(JNIEnv* env)
{
    if (env->functions == &countingTable)
        return;
    realTable = env->functions;
    countingTable = *realTable;
    countingTable.NewGlobalRef = countNew;
    countingTable.DeleteGlobalRef = countDelete;
    countingTable.FindClass = countFind;
    env->functions = &countingTable;
}

// ---- The installation ------------------------------------------------------

std::string skipReason()
{
#ifdef DV_SI_UNDER_TSAN
    return "ThreadSanitizer cannot follow the Java VM, which is built without it";
#endif
#ifndef TEST_BRIDGE_JAR
    return "no JDK when the tests were built: the Java test classes are missing";
#else
    if (access(TEST_BRIDGE_JAR, R_OK) != 0)
        return std::string("the Java test classes are missing: ") + TEST_BRIDGE_JAR;
    if (access(TEST_JDK_HOME "/lib/server/libjvm.so", R_OK) != 0)
        return "no libjvm.so under " TEST_JDK_HOME;
    return "";
#endif
}

#ifndef TEST_BRIDGE_JAR
TEST(JavaBridge, NeedsTheJavaTestClasses)
{
    GTEST_SKIP() << skipReason();
}
#else

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Trees of a site: fixed, two site-modification trees (the archive in the
// second's classes, the authority program in the first's bin/system) and a
// writeable one, named by the environment the bridge reads.
struct Install {
    Install()
    {
        char pattern[] = "/tmp/javabridge.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            abort();
        dir = pattern;
        fixed = dir + "/fixed";
        siteA = dir + "/siteA";
        siteB = dir + "/siteB";
        writeable = dir + "/w";
        for (const std::string& d : {fixed, siteA, siteA + "/bin", siteA + "/bin/system", siteB,
                                     siteB + "/classes", writeable})
            mkdir(d.c_str(), 0700);
        if (symlink(TEST_BRIDGE_JAR, (siteB + "/classes/bridge.jar").c_str()) != 0 ||
            symlink(TEST_AUTHORITY_PROGRAM, (siteA + "/bin/system/zv_auth").c_str()) != 0)
            abort();
        setenv("DV_JDK_HOME", TEST_JDK_HOME, 1);
        setenv("DV_FIXED", fixed.c_str(), 1);
        setenv("DV_SITEMOD", (siteA + ":" + siteB).c_str(), 1);
        setenv("DV_WRITEABLE", writeable.c_str(), 1);
        setenv("DV_OUTGOING_PROTOCOL", "tls", 1);
        setenv("DV_KEYFILE", (dir + "/imk.dat").c_str(), 1);
        for (const char* v : {"DV_INCOMING_PROTOCOL", "DV_LIBPATH", "DV_CLASSPATH", "DV_JAVAHOME",
                              "DV_JAVA", "DV_DEFJAVA"})
            unsetenv(v);
    }
    ~Install()
    {
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    // The authority programs, each running its script.
    void authority(const std::vector<std::string>& identify,
                   const std::vector<std::string>& authenticate)
    {
        std::string spec;
        for (auto part : {std::make_pair("id", &identify), std::make_pair("au", &authenticate)}) {
            std::string lines;
            for (const auto& l : *part.second)
                lines += l + "\n";
            writeFile(dir + "/" + part.first + ".script", lines);
            spec += std::string(spec.empty() ? "IDENTIFY=" : ",AUTHENTICATE=") + "zv_auth " + dir +
                    "/" + part.first + ".script " + dir + "/" + part.first + ".received";
        }
        setenv("DV_AUTHORITY", spec.c_str(), 1);
    }
    std::string received(const char* part) { return readFile(dir + "/" + part + ".received"); }

    std::string dir, fixed, siteA, siteB, writeable;
};

template <class F>
std::string capturedStdout(F f)
{
    return zvtest::capturedOutput(1, f);
}

// A copy of a caught error with the level it was thrown at.
class Caught : public CI_Exception {
public:
    Caught() : _level(UNKNOWN_Level) {}
    Caught(const CI_Exception& e, level_t level) : CI_Exception(e), _level(level) {}
    level_t getLevel() const override { return _level; }

private:
    level_t _level;
};

// The error f raises; code 0 when it raises none.
template <class F>
Caught raised(F f)
{
    try {
        f();
    } catch (const CI_Exception& e) {
        return Caught(e, e.getLevel());
    }
    return Caught();
}

// The arguments of an exception or chained entry, "&1|&2|&3".
std::string argsOf(const CI_Exception_& e)
{
    std::string out;
    for (int i = 1; i <= 3 && e.isArgSet(i); ++i)
        out += (i > 1 ? "|" : "") + str(e.getArg(i));
    return out;
}

// The chained entry carrying the Java exception, or null.
const CI_Exception_* javaDetail(const CI_Exception_& e)
{
    for (const CI_Exception_* p = e.getNext(); p != nullptr; p = p->getNext()) {
        if (p->getCode() == JAVA_EXCEPTION)
            return p;
    }
    return nullptr;
}

// The pending Java exception's class and message, cleared.
std::pair<std::string, std::string> takePending(JNIEnv* env)
{
    jthrowable t = env->ExceptionOccurred();
    if (t == nullptr)
        return {"<none>", ""};
    env->ExceptionClear();
    CI_JVM_Class cls(t, CI_String::none);
    std::string name = str(cls.getClassName(0));
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID msg = env->GetMethodID(throwable, "getMessage", "()Ljava/lang/String;");
    auto m = static_cast<jstring>(env->CallObjectMethod(t, msg));
    std::string message = "<null>";
    if (m != nullptr) {
        const char* chars = env->GetStringUTFChars(m, nullptr);
        message = chars;
        env->ReleaseStringUTFChars(m, chars);
        env->DeleteLocalRef(m);
    }
    env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(t);
    return {name, message};
}

std::string jstr(JNIEnv* env, jobject s)
{
    if (s == nullptr)
        return "<null>";
    const char* chars = env->GetStringUTFChars(static_cast<jstring>(s), nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(static_cast<jstring>(s), chars);
    return out;
}

// The text the natives raise in Java: the error copied as a plain
// exception, folded at 78 columns.
std::string textOf(dv_err_t code, const char* a1 = nullptr)
{
    CI_Exception e(CI_ExError(code, a1 != nullptr ? CI_String(a1) : CI_String::none));
    return str(e.asString(78));
}

// ---- The shared VM ---------------------------------------------------------

const char kSample[] = "zvtest/Sample";

// What the first case made: the primary of the process and what its start
// showed.
struct Shared {
    Install* install = nullptr;
    CI_JVM* vm = nullptr;
    std::string skip, setupError, shown;
    CI_String argsBefore, argsAfter;
    bool wasPrimary = false;
    Caught missingArchive;
};
Shared shared;

void makeSharedVm()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    shared.skip = skipReason();
    if (!shared.skip.empty())
        return;
    shared.install = new Install;
    shared.install->authority(
        {"recv", "send feature|sends_encrypted|no", "recv", "send credentials|bob|s3cret|1f|0|0",
         "recv", "send credentials|carl|pw2|0|0|0"},
        {"recv", "send feature|validate_encrypted|no", "recv", "send authenticate|Ping|0", "recv",
         "send authenticate|All|BadLogin"});
    try {
        CI_JVM* vm = shared.vm = new CI_JVM(CI_String("64m"), nullptr, 1);
        shared.wasPrimary = vm->isPrimary() && CI_JVM::getJVM() == vm && !vm->isValid();
        vm->addDefine(CI_String("a=1\x03\x03"
                                "b=2"));
        vm->addProp("-Xqumo.empty", "");
        vm->addProp(CI_String("-Xrs"), CI_String::none);
        vm->addProp("-XX:ErrorFile", (shared.install->dir + "/hs_err_%p.log").c_str());
        vm->addProp(CI_String("-Dzedavu.library"), CI_String(TEST_ZEDAVU_LIBRARY));
        for (int i = 18; i < 26; ++i)
            vm->addProp(CI_String(("-Dpad." + std::to_string(i)).c_str()),
                        CI_String(std::to_string(i).c_str()));
        vm->addArchive(CI_String(TEST_BRIDGE_JAR));
        vm->addArchive(CI_String("bridge.jar"));
        shared.missingArchive = raised([vm] { vm->addArchive(CI_String("missing.jar")); });
        vm->getVMargs(shared.argsBefore);
        vm->showOptionsAtJVMinit(1);
        shared.shown = capturedStdout([vm] { vm->create(); });
        vm->create();
        vm->getVMargs(shared.argsAfter);
        countThrough(vm->getJNIEnv());
    } catch (const CI_Exception& e) {
        shared.setupError = str(e.asString(1000));
    }
}

class Bridge : public ::testing::Test {
protected:
    static void SetUpTestSuite() { makeSharedVm(); }

    void SetUp() override
    {
        if (!shared.skip.empty())
            GTEST_SKIP() << shared.skip;
        ASSERT_EQ(shared.setupError, "");
        vm_ = shared.vm;
        env_ = vm_->getJNIEnv();
    }

    void TearDown() override
    {
        if (env_ != nullptr && env_->ExceptionCheck()) {
            env_->ExceptionClear();
            ADD_FAILURE() << "a Java exception was left pending";
        }
    }

    jobject newSample()
    {
        jclass cls = vm_->findClass(CI_String(kSample));
        jmethodID init = env_->GetMethodID(cls, "<init>", "()V");
        jobject obj = env_->NewObject(cls, init);
        env_->DeleteLocalRef(cls);
        return obj;
    }

    CI_JVM* vm_ = nullptr;
    JNIEnv* env_ = nullptr;
};

// The shared VM ends with the process: the primary waits for the attached
// threads and destroys it.
class SharedVmEnd : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (shared.vm != nullptr && shared.setupError.empty())
            shared.vm->detach();
    }
};
const auto* sharedVmEnd = ::testing::AddGlobalTestEnvironment(new SharedVmEnd);

// ---- Start options ---------------------------------------------------------

TEST_F(Bridge, OptionsInOrderReadBackAndShown)
{
    EXPECT_TRUE(shared.wasPrimary);
    EXPECT_TRUE(vm_->isValid());
    const Install& in = *shared.install;
    std::vector<std::string> options = {
        "-Xms33554432",
        "-Xmx64m",
        "-Dcom.dorvik.maxheap=64m",
        "-Dcom.dorvik.fixed=" + in.fixed,
        "-Dcom.dorvik.sitemod=" + in.siteA + ":" + in.siteB,
        "-Dcom.dorvik.writeable=" + in.writeable,
        "-Dcom.dorvik.incoming_protocol=0",
        "-Dcom.dorvik.outgoing_protocol=tls",
        "-Xdebug",
        "-Djava.compiler=NONE",
        // This JDK has no "jre" directory: it is its own Java home.
        std::string("-Djava.home=") + TEST_JDK_HOME,
        "-Djava.library.path=",
        "-Da=1",
        "-Db=2",
        "-Xqumo.empty=",
        "-Xrs",
        "-XX:ErrorFile=" + in.dir + "/hs_err_%p.log",
        std::string("-Dzedavu.library=") + TEST_ZEDAVU_LIBRARY,
    };
    for (int i = 18; i < 26; ++i)
        options.push_back("-Dpad." + std::to_string(i) + "=" + std::to_string(i));
    // The search list's second tree holds the relative archive.
    std::string classPath =
        std::string(TEST_BRIDGE_JAR) + ":" + in.siteB + "/classes/bridge.jar:";

    std::string listed, shownLines;
    for (size_t i = 0; i < options.size(); ++i) {
        listed += (i > 0 ? "\n" : "") + std::to_string(i) + ".   " + options[i];
        shownLines += std::to_string(i) + ".  " + options[i] + "\n";
    }
    EXPECT_EQ(str(shared.argsBefore), listed + "\n-Djava.class.path=" + classPath);
    EXPECT_EQ(shared.shown, shownLines + std::to_string(options.size()) +
                                ".  -Djava.class.path=" + classPath + "\n");
    // Once created, the class path is the last option and nothing is added.
    EXPECT_EQ(str(shared.argsAfter), listed + "\n" + std::to_string(options.size()) +
                                         ".   -Djava.class.path=" + classPath +
                                         "\n-Djava.class.path=" + classPath);
    vm_->addProp(CI_String("-Dlate"), CI_String("1"));
    vm_->addDefine(CI_String("late=2"));
    vm_->addArchive(CI_String(TEST_BRIDGE_JAR));
    Caught fromOther;
    std::thread([&] {
        fromOther = raised([&] {
            vm_->addProp(CI_String("-Dother"), CI_String::none);
            vm_->addArchive(CI_String(TEST_BRIDGE_JAR));
        });
    }).join();
    EXPECT_EQ(fromOther.getCode(), 0);
    CI_String again;
    EXPECT_EQ(str(vm_->getVMargs(again)), str(shared.argsAfter));

    EXPECT_EQ(shared.missingArchive.getCode(), JVM_ENOJARFILE);
    EXPECT_EQ(shared.missingArchive.getLevel(), CI_Exception_::WARNING_Level);
    EXPECT_EQ(argsOf(shared.missingArchive), "missing.jar");
    EXPECT_EQ(str(CI_JVM::formLibraryName(CI_String("zv"))), "zv");
    EXPECT_FALSE(CI_JVM::isShutdown());
}

TEST_F(Bridge, OwnerThreadOnly)
{
    std::vector<std::pair<const char*, Caught>> seen;
    std::thread([&] {
        seen.push_back({"create", raised([&] { vm_->create(); })});
        seen.push_back({"detach", raised([&] { vm_->detach(); })});
        seen.push_back({"getJNIEnv", raised([&] { (void)vm_->getJNIEnv(); })});
        seen.push_back({"getJVMHandle", raised([&] { (void)vm_->getJVMHandle(); })});
        seen.push_back({"findClass", raised([&] { (void)vm_->findClass(CI_String(kSample)); })});
        seen.push_back({"getFieldID",
                        raised([&] { (void)vm_->getFieldID(nullptr, CI_String("i"), CI_String("I")); })});
        seen.push_back({"invokeIntMethod", raised([&] {
                            (void)vm_->invokeIntMethod(CI_String(kSample), CI_String("seven"), "()I");
                        })});
        seen.push_back({"invokeMain", raised([&] { vm_->invokeMain(CI_String(kSample), nullptr, 0); })});
    }).join();
    ASSERT_EQ(seen.size(), 8u);
    for (const auto& s : seen) {
        EXPECT_EQ(s.second.getCode(), CI_EPRECONDFAIL) << s.first;
        EXPECT_EQ(s.second.getLevel(), CI_Exception_::FATAL_Level) << s.first;
        EXPECT_EQ(argsOf(s.second), "tid == si_thread_self()") << s.first;
        EXPECT_NE(s.second.getLine(), 0u) << s.first;
    }
    // The owner goes on as before.
    EXPECT_EQ(vm_->invokeIntMethod(CI_String(kSample), CI_String("seven"), "()I"), 7);
    EXPECT_EQ(&vm_->getJVMHandle(), &vm_->getJVMHandle());
}

// ---- Exceptions ------------------------------------------------------------

TEST_F(Bridge, JavaExceptionsBecomeChainedErrors)
{
    // Nothing pending: the error stays as it was.
    CI_ExError plain(JAVA_EINVAL, CI_String("x"));
    CI_String before = plain.asString(1000);
    vm_->javaException(plain, CI_String("ctx"));
    EXPECT_EQ(str(plain.asString(1000)), str(before));
    EXPECT_EQ(plain.getNext(), nullptr);

    // A message and a trace.
    Caught boom = raised([&] {
        (void)vm_->invokeDoubleMethod(CI_String(kSample), CI_String("boomDouble"), "()D");
    });
    ASSERT_EQ(boom.getCode(), JAVA_EINVOKEEXC);
    EXPECT_EQ(boom.getLevel(), CI_Exception_::ERROR_Level);
    EXPECT_EQ(argsOf(boom), "zvtest/Sample|boomDouble|()D");
    const CI_Exception_* detail = javaDetail(boom);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(str(detail->getArg(1)), "CallStaticDoubleMethodV");
    EXPECT_EQ(str(detail->getArg(2)), "static boom");
    std::string trace = str(detail->getArg(3));
    EXPECT_EQ(trace.rfind("java.lang.IllegalStateException: static boom\n\tat zvtest.Sample.boomDouble(Sample.java:", 0), 0u)
        << trace;
    std::string text = str(boom.asString(100000));
    EXPECT_NE(text.find("While invoking \"CallStaticDoubleMethodV\", with reason: \"static boom\" "
                        "and stack trace:\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(env_->ExceptionCheck());

    // Neither a message nor a printed trace.
    Caught quiet = raised([&] {
        vm_->invokeVoidMethod(CI_String(kSample), CI_String("quiet"), "()V");
    });
    ASSERT_EQ(quiet.getCode(), JAVA_EINVOKEEXC);
    detail = javaDetail(quiet);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(argsOf(*detail), "InvokeVoidMethod|No reason given.|No stack trace available.");
    EXPECT_FALSE(env_->ExceptionCheck());
}

TEST_F(Bridge, ThrowInJava)
{
    CI_ExError ex(JAVA_EINVAL, CI_String("a rather long argument text that the folding at seventy-"
                                         "eight columns has to break somewhere"));
    long newBefore = newRefs, deleteBefore = deleteRefs;
    vm_->throwInJava(ex, CI_String("java/lang/IllegalStateException"));
    ASSERT_TRUE(env_->ExceptionCheck());
    auto pending = takePending(env_);
    EXPECT_EQ(pending.first, "java.lang.IllegalStateException");
    EXPECT_EQ(pending.second, str(ex.asString(78)));
    EXPECT_NE(pending.second.find('\n'), std::string::npos);
    EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore);

    struct {
        const char* cls;
        dv_err_t code;
        std::string args;
    } const refused[] = {
        {"java/lang/Object", JAVA_ECREATNOMETHOD, "java/lang/Object|<init>|(Ljava/lang/String;)V"},
        {"no/such/Cls", JAVA_ECLASSNOTFND, "no/such/Cls"},
    };
    for (const auto& r : refused) {
        Caught e = raised([&] { vm_->throwInJava(ex, CI_String(r.cls)); });
        EXPECT_EQ(e.getCode(), r.code) << r.cls;
        EXPECT_EQ(argsOf(e), r.args) << r.cls;
        EXPECT_FALSE(env_->ExceptionCheck()) << r.cls;
    }
    EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore);
}

// ---- Lookups ---------------------------------------------------------------

TEST_F(Bridge, FieldsAndStrings)
{
    jobject obj = newSample();
    CI_String cn(kSample);
    EXPECT_EQ(vm_->getBooleanField(obj, cn, CI_String("z")), 1);
    EXPECT_EQ(vm_->getByteField(obj, cn, CI_String("b")), -1);
    EXPECT_EQ(vm_->getCharField(obj, cn, CI_String("c")), 65535);
    EXPECT_EQ(vm_->getShortField(obj, cn, CI_String("s")), -2);
    EXPECT_EQ(vm_->getIntField(obj, cn, CI_String("i")), 7);
    EXPECT_EQ(vm_->getLongField(obj, cn, CI_String("j")), 1LL << 40);
    EXPECT_EQ(vm_->getFloatField(obj, cn, CI_String("f")), 1.5f);
    EXPECT_EQ(vm_->getDoubleField(obj, cn, CI_String("d")), 2.25);
    jobject field = vm_->getObjectField(obj, cn, CI_String("str"), CI_String("Ljava/lang/String;"));
    EXPECT_EQ(jstr(env_, field), "h\xc3\xa9llo");
    EXPECT_EQ(vm_->getObjectField(obj, cn, CI_String("none"), CI_String("Ljava/lang/String;")), nullptr);
    EXPECT_EQ(vm_->isInstanceOf(field, CI_String("java/lang/String")), 1);
    EXPECT_EQ(vm_->isInstanceOf(obj, CI_String("java/lang/String")), 0);
    EXPECT_EQ(vm_->isInstanceOf(nullptr, CI_String("java/lang/String")), 1);
    env_->DeleteLocalRef(field);

    jclass cls = vm_->findClass(cn);
    long lookups = stringLookups;
    CI_String text, empty("x");
    vm_->getString(text, obj, vm_->getFieldID(cls, CI_String("str"), CI_String("Ljava/lang/String;")));
    vm_->getString(empty, obj, vm_->getFieldID(cls, CI_String("empty"), CI_String("Ljava/lang/String;")));
    EXPECT_EQ(str(text), "h\xc3\xa9llo");
    EXPECT_EQ(str(empty), "");
    // One lookup of java/lang/String for the process; the first getString
    // of the process runs here.
    EXPECT_EQ(stringLookups - lookups, 1);
    EXPECT_EQ(vm_->isInstanceOf(obj, cls), 1);
    env_->DeleteLocalRef(cls);
    env_->DeleteLocalRef(obj);
}

TEST_F(Bridge, LookupFailures)
{
    jobject obj = newSample();
    jclass cls = vm_->findClass(CI_String(kSample));
    struct Case {
        const char* what;
        std::function<void()> call;
        dv_err_t code;
        std::string args;
        const char* context;  // of the chained Java detail, or null for none
    } const cases[] = {
        {"dotted class name", [&] { (void)vm_->findClass(CI_String("java.lang.String")); },
         JAVA_ECLASSNOTFND, "java.lang.String", "JNI_FindClass"},
        {"class not on the path", [&] { (void)vm_->findClass(CI_String("no/Such")); },
         JAVA_ECLASSNOTFND, "no/Such", "JNI_FindClass"},
        {"wrong field signature", [&] { (void)vm_->getFieldID(cls, CI_String("i"), CI_String("J")); },
         JAVA_EFIELDNOTFND, "i|J", "GetFieldID"},
        {"field by class name",
         [&] { (void)vm_->getFieldID(CI_String(kSample), CI_String("nope"), CI_String("I")); },
         JAVA_EFIELDNOTFND, "nope|I", "GetFieldID"},
        {"static lookup of an instance method",
         [&] { (void)vm_->getStaticMethod(CI_String(kSample), CI_String("instSeven"), CI_String("()I")); },
         JAVA_ENOMETHOD, "zvtest/Sample|instSeven|()I", "getStaticMethod"},
        {"instance lookup of a static method",
         [&] { (void)vm_->getMethod(CI_String(kSample), CI_String("seven"), CI_String("()I")); },
         JAVA_ENOMETHOD, "zvtest/Sample|seven|()I", "getMethod"},
        {"int getter on a long field",
         [&] { (void)vm_->getIntField(obj, CI_String(kSample), CI_String("j")); }, JAVA_EFIELDNOTFND,
         "j|I", "GetFieldID"},
        {"string of an Integer",
         [&] {
             CI_String r("unchanged");
             (void)vm_->getString(r, obj,
                                  vm_->getFieldID(cls, CI_String("number"), CI_String("Ljava/lang/Object;")));
         },
         JAVA_ENOTINSTANCE, "getString|java/lang/String", nullptr},
        {"string of null",
         [&] {
             CI_String r;
             (void)vm_->getString(r, obj,
                                  vm_->getFieldID(cls, CI_String("none"), CI_String("Ljava/lang/String;")));
         },
         JAVA_EOBJNULL, "", nullptr},
    };
    long newBefore = newRefs, deleteBefore = deleteRefs;
    for (const Case& c : cases) {
        Caught e = raised(c.call);
        EXPECT_EQ(e.getCode(), c.code) << c.what;
        EXPECT_EQ(argsOf(e), c.args) << c.what;
        const CI_Exception_* detail = javaDetail(e);
        if (c.context == nullptr) {
            EXPECT_EQ(detail, nullptr) << c.what;
        } else if (detail == nullptr) {
            ADD_FAILURE() << c.what << ": no Java detail";
        } else {
            EXPECT_EQ(str(detail->getArg(1)), c.context) << c.what;
            EXPECT_NE(str(detail->getArg(3)).find("Error"), std::string::npos) << c.what;
        }
        EXPECT_FALSE(env_->ExceptionCheck()) << c.what;
    }
    EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore);
    Caught notString = raised(cases[7].call);
    EXPECT_EQ(notString.getLevel(), CI_Exception_::WARNING_Level);
    env_->DeleteLocalRef(cls);
    env_->DeleteLocalRef(obj);
}

// ---- Argument sets ---------------------------------------------------------

TEST_F(Bridge, ArgumentSets)
{
    struct Case {
        const char* sig;
        std::vector<const char*> args;
        dv_err_t code;   // 0: built
        std::string errorArgs;
        std::function<bool(jvalue*)> values;
    } const cases[] = {
        {"()V", {}, 0, "", [](jvalue*) { return true; }},
        {"()V", {"1"}, JVM_EWRONGNARGS, "0|1", nullptr},
        {"(I)V", {}, JVM_EWRONGNARGS, "1|0", nullptr},
        {"(B)V", {"127"}, 0, "", [](jvalue* v) { return v[0].b == 127; }},
        {"(B)V", {"-128"}, 0, "", [](jvalue* v) { return v[0].b == -128; }},
        {"(B)V", {"128"}, JVM_EBADBYTE, "128", nullptr},
        {"(B)V", {"-129"}, JVM_EBADBYTE, "-129", nullptr},
        {"(C)V", {"65535"}, 0, "", [](jvalue* v) { return v[0].c == 65535; }},
        {"(C)V", {"65536"}, JVM_EBADCHAR, "65536", nullptr},
        {"(C)V", {"-1"}, JVM_EBADCHAR, "18446744073709551615", nullptr},
        {"(S)V", {"-32768"}, 0, "", [](jvalue* v) { return v[0].s == -32768; }},
        {"(S)V", {"32768"}, JVM_EBADSHORT, "32768", nullptr},
        {"(I)V", {"2147483648"}, JVM_EBADINT, "2147483648", nullptr},
        {"(I)V", {"-2147483648"}, 0, "", [](jvalue* v) { return v[0].i == INT32_MIN; }},
        {"(I)V", {"12abc"}, 0, "", [](jvalue* v) { return v[0].i == 12; }},
        {"(I)V", {"  -7"}, 0, "", [](jvalue* v) { return v[0].i == -7; }},
        {"(I)V", {"abc"}, JAVA_EINVAL, "abc", nullptr},
        {"(D)V", {""}, JAVA_EINVAL, "", nullptr},
        {"(J)V", {"2147483648"}, 0, "", [](jvalue* v) { return v[0].j == 2147483648LL; }},
        {"(F)V", {"0.1"}, 0, "", [](jvalue* v) { return v[0].f == static_cast<float>(0.1); }},
        {"(D)V", {"2.5e3"}, 0, "", [](jvalue* v) { return v[0].d == 2500.0; }},
        {"(Z)V", {"TRUE"}, 0, "", [](jvalue* v) { return v[0].z == 1; }},
        {"(Z)V", {"FALSE"}, 0, "", [](jvalue* v) { return v[0].z == 0; }},
        {"(Z)V", {"true"}, JVM_EBADBOOL, "true", nullptr},
        {"([I)V", {"1"}, JVM_EBADOBJTYPE, "[|([I)V", nullptr},
        {"(Ljava/lang/Object;)V", {"x"}, JVM_EBADOBJTYPE, "L|(Ljava/lang/Object;)V", nullptr},
        {"(Ljava/lang/Strin)V", {"x"}, JVM_EBADOBJTYPE, "L|(Ljava/lang/Strin)V", nullptr},
        {"(V)V", {"x"}, JVM_EBADOBJTYPE, "V|(V)V", nullptr},
        {"(\x01)V", {"x"}, JVM_EBADOBJTYPE, "<0X01>|(\x01)V", nullptr},
        {"I)V", {"1"}, JVM_EBADSIGPAREN, "I)V", nullptr},
        {"(I", {"1"}, JVM_EBADSIGPAREN, "(I", nullptr},
        {"", {}, JVM_EBADSIGPAREN, "", nullptr},
        {"(IZLjava/lang/String;D)V", {"42", "TRUE", "hello", "2.5"}, 0, "",
         [this](jvalue* v) {
             return v[0].i == 42 && v[1].z == 1 && jstr(env_, v[2].l) == "hello" && v[3].d == 2.5;
         }},
        // The string made before the failing argument is released.
        {"(Ljava/lang/String;IB)V", {"s", "1", "999"}, JVM_EBADBYTE, "999", nullptr},
    };
    for (const Case& c : cases) {
        std::vector<CI_String> texts;
        for (const char* a : c.args)
            texts.emplace_back(a);
        long newBefore = newRefs, deleteBefore = deleteRefs;
        try {
            CI_JavaArgs set(CI_String(c.sig), texts.size(), texts.data());
            EXPECT_EQ(c.code, 0) << c.sig << " was built";
            if (c.values) {
                EXPECT_TRUE(c.values(set.data())) << c.sig;
            }
        } catch (const CI_Exception& e) {
            EXPECT_EQ(e.getCode(), c.code) << c.sig;
            EXPECT_EQ(e.getLevel(), CI_Exception_::ERROR_Level) << c.sig;
            EXPECT_EQ(argsOf(e), c.errorArgs) << c.sig;
            ASSERT_NE(e.getNext(), nullptr) << c.sig;
            EXPECT_EQ(e.getNext()->getCode(), JVM_EBADARGS) << c.sig;
            EXPECT_EQ(e.getNext()->getNext(), nullptr) << c.sig;
        }
        EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore) << c.sig;
    }

    // A set in a call: the values reach the method.
    CI_String mixed[] = {CI_String("42"), CI_String("TRUE"), CI_String("hello"), CI_String("2.5")};
    CI_JavaArgs set(CI_String("(IZLjava/lang/String;D)I"), 4, mixed);
    EXPECT_EQ(vm_->invokeIntMethod(CI_String(kSample), CI_String("mixed"), "(IZLjava/lang/String;D)I", set), 1);
}

// ---- Calls -----------------------------------------------------------------

TEST_F(Bridge, EveryFamilyAndReturnType)
{
    CI_String cn(kSample);
    // (a) by name, variable arguments
    EXPECT_EQ(vm_->invokeDoubleMethod(cn, CI_String("sDouble"), "(D)D", 1.25), 2.5);
    EXPECT_EQ(vm_->invokeFloatMethod(cn, CI_String("sFloat"), "(F)F", 1.5), 3.0f);
    EXPECT_EQ(vm_->invokeLongMethod(cn, CI_String("sLong"), "(J)J", jlong{1} << 40), jlong{1} << 41);
    EXPECT_EQ(vm_->invokeIntMethod(cn, CI_String("sInt"), "(I)I", 21), 42);
    EXPECT_EQ(vm_->invokeShortMethod(cn, CI_String("sShort"), "(S)S", 300), 600);
    EXPECT_EQ(vm_->invokeCharMethod(cn, CI_String("sChar"), "(C)C", 'a'), 'b');
    EXPECT_EQ(vm_->invokeByteMethod(cn, CI_String("sByte"), "(B)B", -3), -6);
    EXPECT_EQ(vm_->invokeBooleanMethod(cn, CI_String("sBoolean"), "(Z)Z", 0), 1);
    vm_->invokeVoidMethod(cn, CI_String("sVoid"), "(I)V", 11);
    EXPECT_EQ(vm_->invokeIntMethod(cn, CI_String("seven"), "()I"), 7);

    // (b) by name, argument set
    struct {
        const char* name;
        const char* sig;
        const char* arg;
    } const setCalls[] = {{"sDouble", "(D)D", "1.25"}, {"sFloat", "(F)F", "1.5"}, {"sLong", "(J)J", "3"},
                          {"sInt", "(I)I", "21"},      {"sShort", "(S)S", "300"}, {"sChar", "(C)C", "97"},
                          {"sByte", "(B)B", "-3"},     {"sBoolean", "(Z)Z", "FALSE"},
                          {"sVoid", "(I)V", "12"}};
    std::vector<std::unique_ptr<CI_JavaArgs>> sets;
    for (const auto& c : setCalls) {
        CI_String a(c.arg);
        sets.emplace_back(new CI_JavaArgs(CI_String(c.sig), 1, &a));
    }
    EXPECT_EQ(vm_->invokeDoubleMethod(cn, CI_String("sDouble"), "(D)D", *sets[0]), 2.5);
    EXPECT_EQ(vm_->invokeFloatMethod(cn, CI_String("sFloat"), "(F)F", *sets[1]), 3.0f);
    EXPECT_EQ(vm_->invokeLongMethod(cn, CI_String("sLong"), "(J)J", *sets[2]), 6);
    EXPECT_EQ(vm_->invokeIntMethod(cn, CI_String("sInt"), "(I)I", *sets[3]), 42);
    EXPECT_EQ(vm_->invokeShortMethod(cn, CI_String("sShort"), "(S)S", *sets[4]), 600);
    EXPECT_EQ(vm_->invokeCharMethod(cn, CI_String("sChar"), "(C)C", *sets[5]), 'b');
    EXPECT_EQ(vm_->invokeByteMethod(cn, CI_String("sByte"), "(B)B", *sets[6]), -6);
    EXPECT_EQ(vm_->invokeBooleanMethod(cn, CI_String("sBoolean"), "(Z)Z", *sets[7]), 1);
    vm_->invokeVoidMethod(cn, CI_String("sVoid"), "(I)V", *sets[8]);
    jclass cls = vm_->findClass(cn);
    jfieldID lastVoid = env_->GetStaticFieldID(cls, "lastVoid", "I");
    EXPECT_EQ(env_->GetStaticIntField(cls, lastVoid), 12);

    // (c) by identifiers
    auto smid = [&](const char* n, const char* s) { return env_->GetStaticMethodID(cls, n, s); };
    EXPECT_EQ(vm_->invokeDoubleMethod(cls, smid("sDouble", "(D)D"), 1.25), 2.5);
    EXPECT_EQ(vm_->invokeFloatMethod(cls, smid("sFloat", "(F)F"), 1.5), 3.0f);
    EXPECT_EQ(vm_->invokeLongMethod(cls, smid("sLong", "(J)J"), jlong{4}), 8);
    EXPECT_EQ(vm_->invokeIntMethod(cls, smid("sInt", "(I)I"), 21), 42);
    EXPECT_EQ(vm_->invokeShortMethod(cls, smid("sShort", "(S)S"), 300), 600);
    EXPECT_EQ(vm_->invokeCharMethod(cls, smid("sChar", "(C)C"), 'a'), 'b');
    EXPECT_EQ(vm_->invokeByteMethod(cls, smid("sByte", "(B)B"), -3), -6);
    EXPECT_EQ(vm_->invokeBooleanMethod(cls, smid("sBoolean", "(Z)Z"), 1), 0);
    vm_->invokeVoidMethod(cls, smid("sVoid", "(I)V"), 13);
    EXPECT_EQ(env_->GetStaticIntField(cls, lastVoid), 13);

    // (d) non-virtual and (e) virtual on an object
    jobject obj = newSample();
    auto mid = [&](const char* n, const char* s) { return env_->GetMethodID(cls, n, s); };
    EXPECT_EQ(vm_->invokeNonvirtualDoubleMethod(obj, cls, mid("mDouble", "(D)D"), 1.0), 3.25);
    EXPECT_EQ(vm_->invokeNonvirtualFloatMethod(obj, cls, mid("mFloat", "(F)F"), 1.0), 2.5f);
    EXPECT_EQ(vm_->invokeNonvirtualLongMethod(obj, cls, mid("mLong", "(J)J"), jlong{1}), (jlong{1} << 40) + 1);
    EXPECT_EQ(vm_->invokeNonvirtualIntMethod(obj, cls, mid("mInt", "(I)I"), 1), 8);
    EXPECT_EQ(vm_->invokeNonvirtualShortMethod(obj, cls, mid("mShort", "(S)S"), 5), 3);
    EXPECT_EQ(vm_->invokeNonvirtualCharMethod(obj, cls, mid("mChar", "(C)C"), 'a'), 'c');
    EXPECT_EQ(vm_->invokeNonvirtualByteMethod(obj, cls, mid("mByte", "(B)B"), 5), 4);
    EXPECT_EQ(vm_->invokeNonvirtualBooleanMethod(obj, cls, mid("mBoolean", "(Z)Z"), 1), 1);
    jobject got = vm_->invokeNonvirtualObjectMethod(obj, cls, mid("mObject", "()Ljava/lang/Object;"));
    EXPECT_EQ(jstr(env_, got), "h\xc3\xa9llo");
    env_->DeleteLocalRef(got);
    vm_->invokeNonvirtualVoidMethod(obj, cls, mid("mVoid", "(I)V"), 9);
    EXPECT_EQ(vm_->getIntField(obj, cn, CI_String("i")), 9);
    EXPECT_EQ(vm_->invokeDoubleMethod(obj, mid("mDouble", "(D)D"), 1.0), 3.25);
    EXPECT_EQ(vm_->invokeFloatMethod(obj, mid("mFloat", "(F)F"), 1.0), 2.5f);
    EXPECT_EQ(vm_->invokeLongMethod(obj, mid("mLong", "(J)J"), jlong{2}), (jlong{1} << 40) + 2);
    EXPECT_EQ(vm_->invokeIntMethod(obj, mid("mInt", "(I)I"), 1), 10);
    EXPECT_EQ(vm_->invokeShortMethod(obj, mid("mShort", "(S)S"), 5), 3);
    EXPECT_EQ(vm_->invokeCharMethod(obj, mid("mChar", "(C)C"), 'x'), 'z');
    EXPECT_EQ(vm_->invokeByteMethod(obj, mid("mByte", "(B)B"), 5), 4);
    EXPECT_EQ(vm_->invokeBooleanMethod(obj, mid("mBoolean", "(Z)Z"), 0), 0);
    got = vm_->invokeObjectMethod(obj, mid("mObject", "()Ljava/lang/Object;"));
    EXPECT_EQ(jstr(env_, got), "h\xc3\xa9llo");
    env_->DeleteLocalRef(got);
    EXPECT_EQ(vm_->invokeObjectMethod(obj, mid("mNull", "()Ljava/lang/Object;")), nullptr);
    vm_->invokeVoidMethod(obj, mid("mVoid", "(I)V"), 4);
    EXPECT_EQ(vm_->getIntField(obj, cn, CI_String("i")), 4);
    env_->DeleteLocalRef(obj);
    env_->DeleteLocalRef(cls);
}

TEST_F(Bridge, FailedCallsGiveTheirFamilysError)
{
    CI_String cn(kSample);
    jclass cls = vm_->findClass(cn);
    jobject obj = newSample();
    jmethodID boomDouble = env_->GetStaticMethodID(cls, "boomDouble", "()D");
    jmethodID boomVoid = env_->GetStaticMethodID(cls, "boomVoid", "()V");
    jmethodID boomInt = env_->GetMethodID(cls, "boomInt", "()I");
    jmethodID boomMember = env_->GetMethodID(cls, "boomMember", "()V");
    CI_String none;
    CI_JavaArgs noArgs(CI_String("()V"), 0, &none);
    struct Case {
        const char* what;
        std::function<void()> call;
        dv_err_t code;
        std::string args;
        const char* context;
        const char* reason;
    } const cases[] = {
        {"(a) instance method", [&] { (void)vm_->invokeIntMethod(cn, CI_String("instSeven"), "()I"); },
         JAVA_ENOSTATICMETHOD, "zvtest/Sample|instSeven|()I", "JNI_GetStaticMethodID", nullptr},
        {"(b) instance method",
         [&] { (void)vm_->invokeIntMethod(cn, CI_String("instSeven"), "()I", noArgs); },
         JAVA_ENOSTATICMETHOD, "zvtest/Sample|instSeven|()I", "GetStaticMethodID", nullptr},
        {"(a) void, no such method", [&] { vm_->invokeVoidMethod(cn, CI_String("nothing"), "()V"); },
         JAVA_ECLASSNOTFND, "zvtest/Sample", "InvokeVoidMethod", nullptr},
        {"(b) void, no such method",
         [&] { vm_->invokeVoidMethod(cn, CI_String("nothing"), "()V", noArgs); }, JAVA_ECLASSNOTFND,
         "zvtest/Sample", "InvokeVoidMethod", nullptr},
        {"(a) no such class", [&] { (void)vm_->invokeIntMethod(CI_String("no/Such"), CI_String("x"), "()I"); },
         JAVA_ECLASSNOTFND, "no/Such", "JNI_FindClass", nullptr},
        {"(a) throws", [&] { (void)vm_->invokeDoubleMethod(cn, CI_String("boomDouble"), "()D"); },
         JAVA_EINVOKEEXC, "zvtest/Sample|boomDouble|()D", "CallStaticDoubleMethodV", "static boom"},
        {"(b) throws", [&] { (void)vm_->invokeDoubleMethod(cn, CI_String("boomDouble"), "()D", noArgs); },
         JAVA_EINVOKEEXC, "zvtest/Sample|boomDouble|()D", "CallStaticDoubleMethodA", "static boom"},
        {"(a) void throws", [&] { vm_->invokeVoidMethod(cn, CI_String("boomVoid"), "()V"); },
         JAVA_EINVOKEEXC, "zvtest/Sample|boomVoid|()V", "InvokeVoidMethod", "static void boom"},
        {"(c) throws", [&] { (void)vm_->invokeDoubleMethod(cls, boomDouble); }, JAVA_EINVOKEEXC1, "",
         "CallStaticDoubleMethodV", "static boom"},
        {"(c) void throws", [&] { vm_->invokeVoidMethod(cls, boomVoid); }, JAVA_EINVOKEEXC1, "",
         "InvokeVoidMethod", "static void boom"},
        {"(d) throws", [&] { (void)vm_->invokeNonvirtualIntMethod(obj, cls, boomInt); }, JAVA_EMIDEXC,
         "public int zvtest.Sample.boomInt()", "CallNonvirtualIntMethod", "instance boom"},
        {"(e) throws", [&] { (void)vm_->invokeIntMethod(obj, boomInt); }, JAVA_EMIDEXC,
         "public int zvtest.Sample.boomInt()", "CallIntMethod", "instance boom"},
        {"(d) void throws", [&] { vm_->invokeNonvirtualVoidMethod(obj, cls, boomMember); }, JAVA_EMIDEXC,
         "public void zvtest.Sample.boomMember()", "invokeNonvirutalVoidMethod", "member boom"},
        {"(e) void throws", [&] { vm_->invokeVoidMethod(obj, boomMember); }, JAVA_EMIDEXC,
         "public void zvtest.Sample.boomMember()", "invokeVoidMethod", "member boom"},
        {"main of no class",
         [&] {
             const char* argv[] = {"x"};
             vm_->invokeMain(CI_String("no/Such"), argv, 1);
         },
         JVMI_ECLASSNFND, "", "no/Such.main", nullptr},
        {"class without main", [&] { vm_->invokeMain(CI_String("java/lang/Object"), nullptr, 0); },
         JVMI_EMETHODNFND, "", "java/lang/Object.main", nullptr},
    };
    long newBefore = newRefs, deleteBefore = deleteRefs;
    for (const Case& c : cases) {
        Caught e = raised(c.call);
        EXPECT_EQ(e.getCode(), c.code) << c.what;
        EXPECT_EQ(e.getLevel(), CI_Exception_::ERROR_Level) << c.what;
        EXPECT_EQ(argsOf(e), c.args) << c.what;
        const CI_Exception_* detail = javaDetail(e);
        ASSERT_NE(detail, nullptr) << c.what;
        EXPECT_EQ(str(detail->getArg(1)), c.context) << c.what;
        if (c.reason != nullptr) {
            EXPECT_EQ(str(detail->getArg(2)), c.reason) << c.what;
            EXPECT_NE(str(detail->getArg(3)).find(c.reason), std::string::npos) << c.what;
        }
        if (c.code == JVMI_ECLASSNFND || c.code == JVMI_EMETHODNFND) {
            ASSERT_NE(e.getNext(), nullptr) << c.what;
            EXPECT_EQ(e.getNext()->getCode(), JAVA_EINVOKEFAIL) << c.what;
            EXPECT_EQ(argsOf(*e.getNext()), c.context) << c.what;
        }
        EXPECT_FALSE(env_->ExceptionCheck()) << c.what;
        // The thread goes on calling.
        EXPECT_EQ(vm_->invokeIntMethod(cn, CI_String("seven"), "()I"), 7) << c.what;
    }
    EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore);

    const char* argv[] = {"a", "b c", "$(id);*"};
    vm_->invokeMain(cn, argv, 3);
    jfieldID lastMain = env_->GetStaticFieldID(cls, "lastMain", "Ljava/lang/String;");
    jobject seen = env_->GetStaticObjectField(cls, lastMain);
    EXPECT_EQ(jstr(env_, seen), "3:a|b c|$(id);*");
    env_->DeleteLocalRef(seen);
    vm_->invokeMain(cn, nullptr, 0);
    seen = env_->GetStaticObjectField(cls, lastMain);
    EXPECT_EQ(jstr(env_, seen), "0:");
    env_->DeleteLocalRef(seen);
    env_->DeleteLocalRef(obj);
    env_->DeleteLocalRef(cls);
}

// ---- Wrappers --------------------------------------------------------------

TEST_F(Bridge, WrappersHoldGlobalReferences)
{
    long newBefore = newRefs, deleteBefore = deleteRefs;
    {
        jobject local = newSample();
        CI_JVM_Class byObject(local, CI_String::none);
        EXPECT_EQ(str(byObject.getClassName(0)), "zvtest.Sample");
        EXPECT_EQ(str(byObject.getClassName(1)), "zvtest.Sample");
        CI_JVM_Class byName{CI_String(kSample)};
        EXPECT_EQ(str(byName.getClassName(0)), kSample);
        EXPECT_TRUE(env_->IsSameObject(byName.data(), byObject.data()));

        jmethodID inst = env_->GetMethodID(byName.data(), "instSeven", "()I");
        EXPECT_EQ(str(byName.getFullMethodName(inst)), "public int zvtest.Sample.instSeven()");
        Caught nullMid = raised([&] { (void)byName.getFullMethodName(nullptr); });
        EXPECT_EQ(nullMid.getCode(), JAVA_ENULLMID);
        EXPECT_EQ(argsOf(nullMid), "getFullMethodName");

        // Copies and assignments hold references of their own.
        long made = newRefs;
        CI_JVM_Class copy(byName);
        CI_JVM_Class assigned;
        assigned = byObject;
        const CI_JVM_Class& sameClass = assigned;
        assigned = sameClass;
        EXPECT_EQ(newRefs - made, 2);
        EXPECT_EQ(str(assigned.getClassName(0)), "zvtest.Sample");
        EXPECT_NE(copy.data(), byName.data());

        CI_JVM_Object wrapped(local, CI_String(kSample));
        env_->DeleteLocalRef(local);
        made = newRefs;
        CI_JVM_Object objCopy(wrapped);
        CI_JVM_Object objAssigned(CI_String(kSample), "()V");
        objAssigned = wrapped;
        const CI_JVM_Object& sameObject = objAssigned;
        objAssigned = sameObject;
        EXPECT_TRUE(env_->IsSameObject(objCopy.data(), wrapped.data()));
        EXPECT_TRUE(env_->IsSameObject(objAssigned.data(), wrapped.data()));
        EXPECT_NE(objCopy.data(), wrapped.data());
        objCopy.invokeVoidMethod(CI_String("mVoid"), "(I)V", 31);
        EXPECT_EQ(vm_->getIntField(wrapped.data(), CI_String(kSample), CI_String("i")), 31);

        Caught e = raised([&] { objCopy.invokeVoidMethod(CI_String("boomMember"), "()V"); });
        EXPECT_EQ(e.getCode(), JAVA_EINVOKEEXC);
        EXPECT_EQ(argsOf(e), "zvtest/Sample|boomMember|()V");
        e = raised([&] { objCopy.invokeVoidMethod(CI_String("absent"), "()V"); });
        EXPECT_EQ(e.getCode(), JAVA_ENOMETHOD);
        EXPECT_EQ(argsOf(e), "zvtest/Sample|absent|()V");
        ASSERT_NE(javaDetail(e), nullptr);
        EXPECT_EQ(str(javaDetail(e)->getArg(1)), "invokeVoidMethod");

        CI_JVM_Object thread(CI_String("java/lang/Thread"), CI_String("currentThread"),
                             "()Ljava/lang/Thread;");
        CI_JVM_Class threadClass(thread.data(), CI_String::none);
        EXPECT_EQ(str(threadClass.getClassName(0)), "java.lang.Thread");
        e = raised([&] { CI_JVM_String notAString(wrapped); });
        EXPECT_EQ(e.getCode(), JAVA_ECNSTSTRJ);
        CI_JVM_String text(CI_String("abc"));
        CI_JVM_Object asObject(text.data(), CI_String("java/lang/String"));
        CI_JVM_String again(asObject);
        EXPECT_EQ(jstr(env_, again.data()), "abc");

        struct {
            const char* what;
            std::function<void()> make;
            dv_err_t code;
        } const refused[] = {
            {"no constructor", [] { CI_JVM_Object o(CI_String(kSample), "(I)V", 1); }, JAVA_ECREATNOMETHOD},
            {"no class", [] { CI_JVM_Object o(CI_String("no/Such"), "()V"); }, JAVA_ECLASSNOTFND},
            {"null object", [] { CI_JVM_Object o(nullptr, CI_String(kSample)); }, JAVA_EOBJNULL},
            {"class of null", [] { CI_JVM_Class c(nullptr, CI_String(kSample)); }, JAVA_EOBJNULL},
            {"static factory returns null",
             [] { CI_JVM_Object o(CI_String(kSample), CI_String("mNullStatic"), "()Ljava/lang/Object;"); },
             JAVA_ENOMETHOD},
        };
        for (const auto& r : refused) {
            EXPECT_EQ(raised(r.make).getCode(), r.code) << r.what;
            EXPECT_FALSE(env_->ExceptionCheck()) << r.what;
        }
    }
    EXPECT_EQ(newRefs - newBefore, deleteRefs - deleteBefore);
    EXPECT_GT(newRefs - newBefore, 10);
}

// ---- Credential natives ----------------------------------------------------

TEST_F(Bridge, CredentialNatives)
{
    CI_RedString_U plain(CI_String("plain pw 1"));
    CI_CryptoPtr_U app(CI_String("zvapp"));
    CI_BlackString_U black(plain, app);
    CI_CryptoPtr_U secure(CI_Authority::getSecureApplication());
    CI_BlackString_U forAuthority(CI_RedString_U(CI_String("pw1")), secure);
    auto bytes = [&](const CI_String& b) {
        jbyteArray a = env_->NewByteArray(static_cast<jsize>(b.length()));
        env_->SetByteArrayRegion(a, 0, static_cast<jsize>(b.length()),
                                 reinterpret_cast<const jbyte*>(b.data()));
        return a;
    };
    auto s = [&](const char* t) { return t != nullptr ? env_->NewStringUTF(t) : nullptr; };
    jclass jni = env_->FindClass("com/dorvik/zedavu/CI_JNI");
    ASSERT_NE(jni, nullptr);
    jmethodID decode = env_->GetStaticMethodID(jni, "DecodePassword", "([BLjava/lang/String;)Ljava/lang/String;");
    jmethodID validate = env_->GetStaticMethodID(
        jni, "Validate_Credential",
        "(Ljava/lang/String;Ljava/lang/String;[BLjava/lang/String;Ljava/lang/String;"
        "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Z");
    jmethodID get3 = env_->GetStaticMethodID(
        jni, "GetCredential",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)Lcom/dorvik/zedavu/CI_ClientAuth;");
    jmethodID get2 = env_->GetStaticMethodID(
        jni, "GetCredential", "(Ljava/lang/String;Ljava/lang/String;)Lcom/dorvik/zedavu/CI_ClientAuth;");
    ASSERT_TRUE(decode != nullptr && validate != nullptr && get3 != nullptr && get2 != nullptr);
    const std::pair<std::string, std::string> none = {"<none>", ""};
    auto exceptionOf = [&](dv_err_t code, const char* a1 = nullptr) {
        return std::make_pair(std::string("java.lang.Exception"), textOf(code, a1));
    };
    auto credential = [&](jobject o) {
        CI_String user, password;
        if (o == nullptr)
            return std::string("<null>");
        jclass ca = env_->GetObjectClass(o);
        vm_->getString(user, o, env_->GetFieldID(ca, "user", "Ljava/lang/String;"));
        auto pw = static_cast<jbyteArray>(env_->GetObjectField(o, env_->GetFieldID(ca, "password", "[B")));
        std::string raw(static_cast<size_t>(env_->GetArrayLength(pw)), '\0');
        env_->GetByteArrayRegion(pw, 0, static_cast<jsize>(raw.size()), reinterpret_cast<jbyte*>(&raw[0]));
        env_->DeleteLocalRef(pw);
        env_->DeleteLocalRef(ca);
        CI_BlackString_U b(raw.data(), raw.size());
        return str(user) + ":" + str(b.decrypt(secure));
    };
    char me[256] = {};
    ASSERT_EQ(dv_si_whoami(me, sizeof me), 0);
    zvtest::loggedText();

    std::string out, err;
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> results;
    auto record = [&](const char* what, std::string value) {
        results.push_back({std::string(what) + " = " + value, takePending(env_)});
    };
    out = capturedStdout([&] {
        err = zvtest::capturedStderr([&] {
            record("decode", jstr(env_, env_->CallStaticObjectMethod(jni, decode, bytes(black.asString()), s("zvapp"))));
            record("decode no password", jstr(env_, env_->CallStaticObjectMethod(jni, decode, nullptr, s("zvapp"))));
            record("decode no app", jstr(env_, env_->CallStaticObjectMethod(jni, decode, bytes(black.asString()), nullptr)));
            auto check = [&](const char* ip) {
                return env_->CallStaticBooleanMethod(jni, validate, s("srv"), s("bob"), bytes(forAuthority.asString()),
                                                     s("chost"), s("cuser"), s("77"), s("cli"), s(ip))
                           ? "true"
                           : "false";
            };
            record("validate accepted", check("10.1.2.3"));
            record("validate name as address", check("host.example"));
            record("validate refused", check("10.1.2.3"));
            record("get", credential(env_->CallStaticObjectMethod(jni, get3, s("lhost"), s("tgt"), s("alice"))));
            record("get no domain",
                   credential(env_->CallStaticObjectMethod(jni, get3, s("lhost"), nullptr, s("alice"))));
            record("get no user", credential(env_->CallStaticObjectMethod(jni, get3, s("lhost"), s("tgt"), nullptr)));
            record("get as me", credential(env_->CallStaticObjectMethod(jni, get2, s("lhost"), s("tgt"))));
        });
    });
    const decltype(results) expected = {
        {"decode = plain pw 1", none},
        {"decode no password = <null>", exceptionOf(JAVA_EINVAL, "Invalid password passed for decoding")},
        {"decode no app = <null>", exceptionOf(JAVA_EINVAL, "Invalid Application ID passed")},
        {"validate accepted = true", none},
        {"validate name as address = false", exceptionOf(CI_EBADIP, "host.example")},
        {"validate refused = false", exceptionOf(AUTH_ENOTAUTHENTICATED)},
        {"get = bob:s3cret", none},
        {"get no domain = <null>", exceptionOf(14)},
        {"get no user = <null>", exceptionOf(JAVA_EINVAL, "UserName is invalid")},
        {"get as me = carl:pw2", none},
    };
    EXPECT_EQ(results, expected);
    EXPECT_NE(textOf(AUTH_ENOTAUTHENTICATED).find("Unable to authenticate"), std::string::npos);
    EXPECT_EQ(shared.install->received("au"),
              "feature?|validate_encrypted\nauthenticate?|srv|bob|pw1\nauthenticate?|srv|bob|pw1\n");
    EXPECT_EQ(shared.install->received("id"),
              "feature?|sends_encrypted\ncredentials?|lhost|tgt|alice|0|0|0\ncredentials?|lhost|tgt|" +
                  std::string(me) + "|0|0|0\n");
    std::string logged = zvtest::loggedText();
    for (const char* secret : {"plain pw 1", "pw1", "s3cret", "pw2"}) {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret << " on standard output: " << out;
        EXPECT_EQ(err.find(secret), std::string::npos) << secret << " on standard error: " << err;
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret << " logged: " << logged;
    }
    env_->DeleteLocalRef(jni);
}

// ---- Life cycle, a process each --------------------------------------------

struct LifeCycle : ::testing::Test {
    void SetUp() override
    {
        std::string why = skipReason();
        if (!why.empty())
            GTEST_SKIP() << why;
        install.reset(new Install);
        alarm(120);
    }
    void TearDown() override { alarm(0); }
    std::unique_ptr<Install> install;
};

std::atomic<int> stage{0};
std::atomic<bool> firstAttached{false}, firstWasPrimary{true}, secondAttached{false},
    releaseSecond{false}, secondDetached{false}, firstDone{false};
std::atomic<int> firstSeven{0};

void firstThread()
{
    CI_JVM* mine = CI_JVM::getJVM();
    firstAttached = stage.load() == 1;
    firstWasPrimary = mine->isPrimary();
    mine->create();
    firstSeven = mine->invokeIntMethod(CI_String(kSample), CI_String("seven"), "()I");
    firstDone = true;
    // The thread's end detaches it.
}

void secondThread()
{
    CI_JVM* mine = CI_JVM::getJVM();
    secondAttached = true;
    while (!releaseSecond)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    secondDetached = true;
    mine->detach();
}

template <class F>
bool eventually(F cond, double seconds = 30.0)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return cond();
}

void startThread(void (*body)())
{
    auto* t = new CI_Thread(new CI_Closure0(body));
    t->start();
    t->detach();
}

TEST_F(LifeCycle, ForegroundPrimaryAttachedThreadsAndTheEnd)
{
    CI_JVM* primary = CI_JVM::getJVM();
    ASSERT_TRUE(primary->isPrimary());
    EXPECT_EQ(CI_JVM::getJVM(), primary);
    primary->addProp(CI_String("-Xrs"), CI_String::none);
    primary->addArchive(CI_String(TEST_BRIDGE_JAR));
    startThread(firstThread);
    // The second thread waits for the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(firstDone);
    stage = 1;
    primary->create();
    primary->create();
    EXPECT_TRUE(primary->isValid());
    ASSERT_TRUE(eventually([] { return firstDone.load(); }));
    EXPECT_TRUE(firstAttached);
    EXPECT_FALSE(firstWasPrimary);
    EXPECT_EQ(firstSeven, 7);

    startThread(secondThread);
    ASSERT_TRUE(eventually([] { return secondAttached.load(); }));
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        releaseSecond = true;
    });
    // Returns once the second thread has detached; the first one, ended,
    // was detached by its thread's end.
    primary->detach();
    EXPECT_TRUE(secondDetached);
    release.join();

    Caught after = raised([] { (void)CI_JVM::getJVM(); });
    EXPECT_EQ(after.getCode(), JVM_ECANTATTACH);
    EXPECT_EQ(after.getLevel(), CI_Exception_::WARNING_Level);
    EXPECT_FALSE(CI_JVM::isShutdown());
}

TEST_F(LifeCycle, CreateThatFails)
{
    CI_JVM* primary = CI_JVM::getJVM();
    // An options file that is not there: the VM refuses to start.
    primary->addProp(CI_String("-XX:VMOptionsFile"), CI_String("/nonexistent/qumo.options"));
    Caught e = raised([primary] { primary->create(); });
    EXPECT_EQ(e.getCode(), JVMI_ECREATE);
    EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level);
    ASSERT_NE(e.getNext(), nullptr);
    EXPECT_EQ(e.getNext()->getCode(), JVM_EJNOCREATE);
    EXPECT_FALSE(primary->isValid());
    Caught fromOther;
    std::thread([&] { fromOther = raised([] { (void)CI_JVM::getJVM(); }); }).join();
    EXPECT_EQ(fromOther.getCode(), JVM_ECANTATTACH);
    EXPECT_EQ(fromOther.getLevel(), CI_Exception_::WARNING_Level);
    primary->detach();
}

std::atomic<bool> startupOnPrimary{false};

void startupWithoutCreate()
{
    CI_JVM* p = CI_JVM::getJVM();
    startupOnPrimary = p->isPrimary() && CI_Thread::getSelf()->getName() == "CI_JVM PRIMARY";
    p->addProp(CI_String("-Xrs"), CI_String::none);
    p->addArchive(CI_String(TEST_BRIDGE_JAR));
}

bool primaryThreadRuns()
{
    CI_Thread::ThreadList threads = CI_Thread::enumerate();
    for (size_t i = 0; i < threads.size(); ++i) {
        if (threads[i]->_name == "CI_JVM PRIMARY" && threads[i]->_state == THREAD_STARTED)
            return true;
    }
    return false;
}

// The allowance of the newest closure of the shutdown registry, seen by
// taking every entry out and putting them back in their order.
int32_t newestShutdownAllowance()
{
    CI_ShutdownRegistry* reg = CI_ShutdownRegistry::std();
    std::vector<CI_ShutdownRegistryEntry_*> entries;
    for (size_t n = reg->size(); n > 0; --n)
        entries.push_back(reg->pull(CI_RelTime(1.0)));
    for (CI_ShutdownRegistryEntry_* e : entries)
        reg->push(e);
    return entries.empty() ? -1 : entries.front()->_maxTime.seconds();
}

TEST_F(LifeCycle, BackgroundPrimaryUntilTheOrderlyShutdown)
{
    size_t registered = CI_ShutdownRegistry::std()->size();
    auto* startup = new CI_Closure0(startupWithoutCreate);
    CI_JVM* mine = new CI_JVM(startup, 0);
    EXPECT_TRUE(startupOnPrimary);
    EXPECT_FALSE(mine->isPrimary());
    EXPECT_EQ(CI_JVM::getJVM(), mine);
    EXPECT_TRUE(primaryThreadRuns());
    EXPECT_EQ(CI_ShutdownRegistry::std()->size(), registered + 1);
    EXPECT_EQ(newestShutdownAllowance(), 120);
    // The closure did not start the VM: the primary thread did.
    EXPECT_EQ(mine->invokeIntMethod(CI_String(kSample), CI_String("seven"), "()I"), 7);
    countThrough(mine->getJNIEnv());
    auto* kept = new CI_JVM_Object(CI_String(kSample), "()V");
    mine->detach();

    EXPECT_FALSE(CI_JVM::isShutdown());
    CI_ShutdownRegistry::std()->shutdown();
    EXPECT_TRUE(CI_JVM::isShutdown());
    ASSERT_TRUE(eventually([] { return !primaryThreadRuns(); }));
    Caught after = raised([] { (void)CI_JVM::getJVM(); });
    EXPECT_EQ(after.getCode(), JVM_ECANTATTACH);
    EXPECT_EQ(after.getLevel(), CI_Exception_::WARNING_Level);
    // The VM is gone: the release leaves the reference alone.
    long deletes = deleteRefs;
    delete kept;
    EXPECT_EQ(deleteRefs, deletes);
    startup->detach();
}

std::atomic<bool> waiterDone{false};
std::atomic<int> waiterCode{0}, waiterLevel{0};

void startupThatThrows()
{
    std::thread([] {
        Caught e = raised([] { (void)CI_JVM::getJVM(); });
        waiterCode = e.getCode();
        waiterLevel = e.getLevel();
        waiterDone = true;
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CI_ExError(JAVA_EINVAL, CI_String("startup refused")).throwThis();
}

TEST_F(LifeCycle, BackgroundStartupThatThrows)
{
    auto* startup = new CI_Closure0(startupThatThrows);
    Caught e = raised([startup] { (void)new CI_JVM(startup, 0); });
    EXPECT_EQ(e.getCode(), JVM_ENOJAVA);
    EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level);
    EXPECT_NE(e.getLine(), 0u);
    ASSERT_TRUE(eventually([] { return waiterDone.load(); }));
    EXPECT_EQ(waiterCode, JVM_ECANTATTACH);
    EXPECT_EQ(waiterLevel, CI_Exception_::WARNING_Level);
    EXPECT_TRUE(eventually([] { return !primaryThreadRuns(); }));
    EXPECT_EQ(raised([] { (void)CI_JVM::getJVM(); }).getCode(), JVM_ECANTATTACH);
    startup->detach();
}

void startupWithAVmThatFails()
{
    CI_JVM::getJVM()->addProp(CI_String("-XX:VMOptionsFile"), CI_String("/nonexistent/qumo.options"));
}

// The closure leaves the start to the primary thread, whose start fails:
// nobody attaches to a VM that does not exist.
TEST_F(LifeCycle, BackgroundStartThatFailsAfterTheClosure)
{
    size_t registered = CI_ShutdownRegistry::std()->size();
    auto* startup = new CI_Closure0(startupWithAVmThatFails);
    Caught e = raised([startup] { (void)new CI_JVM(startup, 0); });
    EXPECT_EQ(e.getCode(), JVM_ENOJAVA);
    EXPECT_EQ(e.getLevel(), CI_Exception_::FATAL_Level);
    EXPECT_EQ(CI_ShutdownRegistry::std()->size(), registered);
    EXPECT_TRUE(eventually([] { return !primaryThreadRuns(); }));
    Caught after = raised([] { (void)CI_JVM::getJVM(); });
    EXPECT_EQ(after.getCode(), JVM_ECANTATTACH);
    EXPECT_EQ(after.getLevel(), CI_Exception_::WARNING_Level);
    startup->detach();
}

// The primary's set-up fails without a VM; the process has none afterwards.
struct SetupFailure {
    const char* what;
    std::vector<std::pair<const char*, const char*>> env;
    dv_err_t code;
    CI_Exception_::level_t level;
    std::string args;
};

void expectSetupFailure(const SetupFailure& f)
{
    // The VM library stays loadable without DV_JDK_HOME.
    ASSERT_NE(dlopen(TEST_JDK_HOME "/lib/server/libjvm.so", RTLD_NOW | RTLD_GLOBAL), nullptr);
    for (const auto& v : f.env) {
        if (v.second != nullptr)
            setenv(v.first, v.second, 1);
        else
            unsetenv(v.first);
    }
    Caught e = raised([] { (void)CI_JVM::getJVM(); });
    EXPECT_EQ(e.getCode(), f.code) << f.what;
    EXPECT_EQ(e.getLevel(), f.level) << f.what;
    EXPECT_EQ(argsOf(e), f.args) << f.what;
    Caught after = raised([] { (void)CI_JVM::getJVM(); });
    EXPECT_EQ(after.getCode(), JVM_ECANTATTACH) << f.what;
    EXPECT_EQ(after.getLevel(), CI_Exception_::WARNING_Level) << f.what;
}

// The Java home of the set-up, each row a child process of its own (the
// primary's set-up runs once per process); the VM is not started.
TEST_F(LifeCycle, JavaHomeChoices)
{
    const std::string jdk = TEST_JDK_HOME;
    const std::string fixedJre = install->fixed + "/jre";
    const std::string defJava = install->dir + "/defjava";
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, const char*>> env;
        bool preload;           // the VM library loaded before, as without DV_JDK_HOME it is not found
        const char* fixedJreDir;  // made for the row, or null
        std::string seen;
    } const rows[] = {
        {"a JDK without jre is its own home", {}, false, nullptr, "-Djava.home=" + jdk},
        {"DV_JAVAHOME with DV_JAVA",
         {{"DV_JDK_HOME", nullptr}, {"DV_JAVAHOME", "/opt/java"}, {"DV_JAVA", "/opt/java/bin/java"}}, true,
         nullptr, "-Djava.home=/opt/java"},
        {"the fixed tree's jre", {{"DV_JDK_HOME", nullptr}}, true, "jre", "-Djava.home=" + fixedJre + "/"},
        {"DV_DEFJAVA's jre", {{"DV_JDK_HOME", nullptr}, {"DV_DEFJAVA", defJava.c_str()}}, true, nullptr,
         "-Djava.home=" + defJava + "/jre"},
        {"no VM library", {{"DV_JDK_HOME", nullptr}}, false, nullptr, "error 10849545 level 70"},
    };
    mkdir(defJava.c_str(), 0700);
    mkdir((defJava + "/jre").c_str(), 0700);
    for (const Row& r : rows) {
        if (r.fixedJreDir != nullptr)
            mkdir(fixedJre.c_str(), 0700);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            if (r.preload)
                (void)dlopen(TEST_JDK_HOME "/lib/server/libjvm.so", RTLD_NOW | RTLD_GLOBAL);
            for (const auto& v : r.env) {
                if (v.second != nullptr)
                    setenv(v.first, v.second, 1);
                else
                    unsetenv(v.first);
            }
            std::string seen;
            try {
                CI_String args;
                CI_JVM::getJVM()->getVMargs(args);
                std::stringstream lines(str(args));
                std::string line;
                while (std::getline(lines, line)) {
                    size_t at = line.find("-Djava.home=");
                    if (at != std::string::npos)
                        seen = line.substr(at);
                }
            } catch (const CI_Exception& e) {
                seen = "error " + std::to_string(e.getCode()) + " level " + std::to_string(e.getLevel());
            }
            (void)!write(fds[1], seen.data(), seen.size());
            _exit(0);
        }
        close(fds[1]);
        std::string seen;
        char buf[512];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            seen.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.what;
        EXPECT_EQ(seen, r.seen) << r.what;
        rmdir(fixedJre.c_str());
    }
}

TEST_F(LifeCycle, SetupWithoutTheFixedTree)
{
    expectSetupFailure({"DV_FIXED unset", {{"DV_FIXED", nullptr}}, JVM_ENOENVVAR,
                        CI_Exception_::ERROR_Level, "DV_FIXED"});
}

TEST_F(LifeCycle, SetupWithHalfAJavaHome)
{
    expectSetupFailure({"DV_JAVAHOME alone",
                        {{"DV_JDK_HOME", nullptr}, {"DV_JAVAHOME", "/opt/java"}, {"DV_JAVA", nullptr}},
                        JVM_EBADHOME, CI_Exception_::FATAL_Level, ""});
}

TEST_F(LifeCycle, SetupWithoutAJavaHome)
{
    expectSetupFailure({"no home at all", {{"DV_JDK_HOME", nullptr}}, JVM_ENOHOME,
                        CI_Exception_::FATAL_Level, ""});
}

#endif // TEST_BRIDGE_JAR

} // namespace

#endif
