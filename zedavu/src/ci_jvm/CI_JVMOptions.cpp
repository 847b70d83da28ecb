// CI_JVM: the start options, the class path and the threads' context class
// loader.
#if __has_include(<jni.h>)

#include "CI_JVM.h"

#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_JVMObjects.h"
#include "CI_TokenIterator_U.h"
#include "CI_fmt.h"
#include "ci_jvm_internal.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

constexpr size_t kOptionsStep = 25;

CI_String text(const char* s)
{
    return s != nullptr && *s != '\0' ? CI_String(s) : CI_String();
}

// The value of a variable that is set and not empty, else null.
const char* setVariable(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

bool isDirectory(const CI_String& path)
{
    struct stat st;
    return stat(path.data(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void CI_JVM::addProp(const CI_String& prop, const CI_String& value)
{
    if (!_isPrimary || _jvmValid)
        return;
    CI_JVM_OWNER_CHECK();
    CI_String option = prop;
    if (!value.isNone()) {
        option += "=";
        option += value;
    }
    if (_nOptions == _maxOptions) {
        size_t grown = _maxOptions + kOptionsStep;
        auto* bigger = new (std::nothrow) JavaVMOption[grown];
        if (bigger == nullptr)
            CI_ExFatal(CI_LOCATION, ENOMEM).throwThis();
        for (size_t i = 0; i < _nOptions; ++i)
            bigger[i] = _options[i];
        delete[] _options;
        _options = bigger;
        _maxOptions = grown;
    }
    auto* copy = new (std::nothrow) char[option.length() + 1];
    if (copy == nullptr)
        CI_ExFatal(CI_LOCATION, ENOMEM).throwThis();
    std::memcpy(copy, option.data(), option.length() + 1);
    _options[_nOptions].optionString = copy;
    _options[_nOptions].extraInfo = nullptr;
    ++_nOptions;
}

void CI_JVM::addProp(const char* prop, const CI_String& value)
{
    addProp(text(prop), value);
}

void CI_JVM::addProp(const CI_String& prop, const char* value)
{
    addProp(prop, text(value));
}

void CI_JVM::addProp(const char* prop, const char* value)
{
    addProp(text(prop), text(value));
}

void CI_JVM::addDefine(const CI_String& userDefs)
{
    if (!_isPrimary || _jvmValid)
        return;
    CI_TokenIterator_U defs(userDefs, udefSeparator, 0, CI_String::none);
    CI_String def;
    while (defs.next(def))
        addProp(CI_String("-D") + def, CI_String::none);
}

void CI_JVM::addDefine(const char* userDefs)
{
    addDefine(text(userDefs));
}

void CI_JVM::AddEnvVariable(const CI_String& javaDefine, const CI_String& EnvVarName,
                            const CI_String& def)
{
    const char* value = std::getenv(EnvVarName.data());
    addProp(CI_String("-D") + javaDefine, value != nullptr ? text(value) : def);
}

void CI_JVM::AddEnvVariable(const char* javaDefine, const char* EnvVarName)
{
    const char* value = std::getenv(EnvVarName);
    if (value == nullptr)
        CI_ExError(JVM_ENOENVVAR, text(EnvVarName)).throwThis();
    addProp(CI_String("-D") + text(javaDefine), text(value));
}

void CI_JVM::addArchive(const CI_String& archive)
{
    if (!_isPrimary || _jvmValid)
        return;
    CI_JVM_OWNER_CHECK();
    CI_String path;
    try {
        if (CI_Filespec::isAbsolutePath(archive)) {
            path = CI_Filespec(archive, CI_Filespec::READ, 0).filespec();
        } else {
            path = CI_Filespec(CI_String("$DV_SITEMOD"), CI_String("classes"), archive,
                               CI_Filespec::READ, 1)
                       .filespec();
        }
    } catch (CI_ExWarning&) {
        CI_ExWarning(JVM_ENOJARFILE, archive).throwThis();
    }
    if (path.isNone() || path.isNull())
        CI_ExWarning(JVM_ENOJARFILE, archive).throwThis();
    _classes += path;
    _classes += Separator;
}

void CI_JVM::addArchive(const char* archive1, ...)
{
    va_list ap;
    va_start(ap, archive1);
    try {
        for (const char* a = archive1; a != nullptr; a = va_arg(ap, const char*))
            addArchive(text(a));
    } catch (...) {
        va_end(ap);
        throw;
    }
    va_end(ap);
}

CI_String& CI_JVM::getVMargs(CI_String& args)
{
    const CI_JVM* p = Primary != nullptr ? Primary : this;
    for (size_t i = 0; i < p->_nOptions; ++i) {
        if (i > 0)
            args += "\n";
        args += CI_fmt(static_cast<unsigned long>(i));
        args += ".   ";
        args += p->_options[i].optionString;
    }
    args += "\n-Djava.class.path=";
    args += _classes;
    return args;
}

CI_String CI_JVM::formLibraryName(const CI_String& libName)
{
    return libName;
}

void CI_JVM::JVM_Setup(const CI_String& maxheapsize, dv_bool_t internalDebug)
{
    _jvm = dv_jvm_t();
    vmargs = JavaVMInitArgs();
    if (!dv_si_jvm_enabled(&_jvm))
        CI_ExFatal(JVM_ENOJAVA).throwThis();

    if (!maxheapsize.isNone()) {
        addProp(CI_String("-Xms33554432"), CI_String::none);
        addProp(CI_String("-Xmx") + maxheapsize, CI_String::none);
        addDefine(CI_String("com.dorvik.maxheap=") + maxheapsize);
    }

    AddEnvVariable("com.dorvik.fixed", "DV_FIXED");
    AddEnvVariable("com.dorvik.sitemod", "DV_SITEMOD");
    AddEnvVariable("com.dorvik.writeable", "DV_WRITEABLE");
    AddEnvVariable(CI_String("com.dorvik.incoming_protocol"), CI_String("DV_INCOMING_PROTOCOL"),
                   CI_String("0"));
    AddEnvVariable(CI_String("com.dorvik.outgoing_protocol"), CI_String("DV_OUTGOING_PROTOCOL"),
                   CI_String("0"));

    if (internalDebug) {
        addProp(CI_String("-Xdebug"), CI_String::none);
        addProp(CI_String("-Djava.compiler"), CI_String("NONE"));
    }

    // A JDK without a "jre" directory (the layout of current JDKs) is its
    // own Java home.
    if (const char* jdk = setVariable("DV_JDK_HOME")) {
        CI_String home = CI_String(jdk) + "/jre";
        addProp(CI_String("-Djava.home"), isDirectory(home) ? home : CI_String(jdk));
    } else {
        const char* javaHome = setVariable("DV_JAVAHOME");
        const char* java = setVariable("DV_JAVA");
        if (javaHome != nullptr && java != nullptr) {
            addProp(CI_String("-Djava.home"), CI_String(javaHome));
        } else if (javaHome != nullptr || java != nullptr) {
            CI_ExFatal(JVM_EBADHOME).throwThis();
        } else {
            CI_String home;
            try {
                home = CI_Filespec(CI_String("$DV_FIXED"), CI_String("jre"), CI_String(),
                                   CI_Filespec::READ, 1)
                           .directory();
            } catch (...) {
                home = CI_String::none;
            }
            // An unset DV_DEFJAVA would name the working directory.
            if ((home.isNone() || home.isNull()) && setVariable("DV_DEFJAVA") != nullptr) {
                try {
                    CI_Filespec def(CI_String("$DV_DEFJAVA/"), CI_Filespec::READ, 1);
                    def.addDefault(CI_String("jre"), 1);
                    home = def.filespec();
                } catch (...) {
                    home = CI_String::none;
                }
            }
            if (home.isNone() || home.isNull())
                CI_ExFatal(JVM_ENOHOME).throwThis();
            addProp(CI_String("-Djava.home"), home);
        }
    }

    const char* libPath = std::getenv("DV_LIBPATH");
    addProp(CI_String("-Djava.library.path=") + text(libPath), CI_String::none);

    if (const char* classPath = std::getenv("DV_CLASSPATH"))
        _classes = CI_String(classPath) + Separator;

    if (internalDebug) {
        try {
            CI_String tools = CI_Filespec(CI_String("$DV_FIXED"), CI_String("jre"),
                                          CI_String("tools.jar"), CI_Filespec::READ, 1)
                                  .filespec();
            if (!tools.isNone() && !tools.isNull()) {
                _classes += tools;
                _classes += Separator;
            }
        } catch (CI_ExWarning&) {
        }
    }
}

void CI_JVM::initClassLoader()
{
    try {
        CI_JVM_Object thread(CI_String("java/lang/Thread"), CI_String("currentThread"),
                             "()Ljava/lang/Thread;");
        jmethodID get = getMethod(CI_String("java/lang/Thread"),
                                  CI_String("getContextClassLoader"),
                                  CI_String("()Ljava/lang/ClassLoader;"));
        jobject loader = _jvm.env->CallObjectMethod(thread.data(), get);
        if (dv_si_jvm_isException(&_jvm)) {
            CI_ExError ex(JAVA_EINVOKEEXC, CI_String("java/lang/Thread"),
                          CI_String("getContextClassLoader"),
                          CI_String("()Ljava/lang/ClassLoader;"));
            ci_jvm_internal::report(this, ex, "CallObjectMethod");
        }
        if (loader != nullptr) {
            _jvm.env->DeleteLocalRef(loader);
            return;
        }
        CI_JVM_Object system(CI_String("java/lang/ClassLoader"),
                             CI_String("getSystemClassLoader"), "()Ljava/lang/ClassLoader;");
        thread.invokeVoidMethod(CI_String("setContextClassLoader"),
                                "(Ljava/lang/ClassLoader;)V", system.data());
    } catch (CI_ExError& e) {
        e.chain(JVM_ECLASSLOADER);
        e.log(CI_Exception_::QUIET_Level);
    }
}

#endif
