// File specifications: three parts, each possibly a list of alternatives with
// environment variables, completed field by field by the platform.
#include "CI_Filespec.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_FilespecIterator.h"
#include "CI_Initializer.h"
#include "CI_TokenIterator_U.h"
#include "dv_si_fparse.h"
#include "dv_si_init.h"
#include "dv_si_option.h"

dv_bool_t CI_Filespec::_debugShowMatch = 0;
CI_Wildcard CI_Filespec::_wcShowMatch;
dv_bool_t CI_Filespec::_debugShowCandidate = 0;
CI_Wildcard CI_Filespec::_wcShowCandidate;
dv_bool_t CI_Filespec::_debugShowInput = 0;
CI_Wildcard CI_Filespec::_wcShowInput;

namespace {

// After the wildcards above: init sets their patterns.
CI_Initializer filespecInit(&CI_Filespec::init);

const size_t kBufSize = 4096;
const long kDefaultExpandLimit = 25;
char const kBreaks[] = {'|', '/', CI_Filespec::FSEP, '\0'};

CI_String toCI(std::string const& s)
{
    return CI_String(s.data(), s.size());
}

std::string toStd(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

// Turns every ":" after a `lead` character into a separator, unless a
// separator comes first.
void splitAfter(std::string& t, char lead)
{
    size_t pos = 0;
    for (;;) {
        size_t at = t.find(lead, pos);
        if (at == std::string::npos)
            return;
        size_t colon = t.find(':', at + 1);
        if (colon == std::string::npos)
            return;
        size_t sep = t.find(CI_Filespec::FSEP, at + 1);
        if (sep == std::string::npos || colon < sep) {
            t[colon] = CI_Filespec::FSEP;
            pos = colon + 1;
        } else {
            pos = sep + 1;
        }
    }
}

std::string internalForm(std::string t)
{
    for (char& c : t) {
        if (c == '\\')
            c = '/';
        else if (c == ';')
            c = CI_Filespec::FSEP;
    }
    splitAfter(t, '/');
    splitAfter(t, '$');
    return t;
}

// Expands the first "$NAME" token; false when there is none.
bool expandOne(std::string& text, CI_String const& source, long& limit)
{
    CI_TokenIterator_U tok(toCI(text), CI_String(kBreaks));
    CI_String t;
    while (tok.next(t)) {
        if (t[0] != '$')
            continue;
        if (--limit <= 0)
            CI_ExError(CI_TMVE, source).throwThis();

        std::string name(t.data() + 1, t.length() - 1);
        size_t tpos = tok.pos();
        size_t tend = tpos + t.length();
        size_t altStart = tpos == 0 ? std::string::npos : text.rfind(CI_Filespec::FSEP, tpos - 1);
        altStart = altStart == std::string::npos ? 0 : altStart + 1;
        size_t altEnd = text.find(CI_Filespec::FSEP, tend);
        if (altEnd == std::string::npos)
            altEnd = text.size();

        std::string out;
        char const* value = getenv(name.c_str());
        if (value != nullptr) {
            std::string prefix = text.substr(altStart, tpos - altStart);
            std::string suffix = text.substr(tend, altEnd - tend);
            std::string val = internalForm(value);
            std::string repl;
            size_t s = 0;
            for (;;) {
                size_t e = val.find(CI_Filespec::FSEP, s);
                repl += prefix;
                repl += val.substr(s, e == std::string::npos ? std::string::npos : e - s);
                repl += suffix;
                if (e == std::string::npos)
                    break;
                repl += CI_Filespec::FSEP;
                s = e + 1;
            }
            out = text.substr(0, altStart) + repl + text.substr(altEnd);
        } else if (altStart > 0) {
            // Drop the alternative with the separator before it.
            out = text.substr(0, altStart - 1) + text.substr(altEnd);
        } else if (altEnd < text.size()) {
            out = text.substr(altEnd + 1);
        }
        text.swap(out);
        return true;
    }
    return false;
}

// Every alternative made to end in "/" (before a final "|").
void appendSlashes(std::string& text)
{
    std::string out;
    size_t s = 0;
    for (;;) {
        size_t e = text.find(CI_Filespec::FSEP, s);
        std::string alt = text.substr(s, e == std::string::npos ? std::string::npos : e - s);
        size_t n = alt.size();
        if (n > 0 && alt[n - 1] == '|') {
            if (n < 2 || alt[n - 2] != '/')
                alt.insert(n - 1, 1, '/');
        } else if (n == 0 || alt[n - 1] != '/') {
            alt += '/';
        }
        out += alt;
        if (e == std::string::npos)
            break;
        out += CI_Filespec::FSEP;
        s = e + 1;
    }
    text.swap(out);
}

char const* diagnosticAccess(CI_Filespec::access a)
{
    switch (a) {
    case CI_Filespec::DONTCARE:
        return "DONTCARE";
    case CI_Filespec::READ:
        return "READ";
    case CI_Filespec::WRITE:
        return "WRITE";
    case CI_Filespec::RW:
        return "RW";
    case CI_Filespec::CREATE:
        return "CREATE";
    case CI_Filespec::EXECUTE:
        return "EXECUTE";
    }
    return "";
}

bool isStrictComponent(CI_Filespec::component c)
{
    return c == CI_Filespec::COMPLETE || c == CI_Filespec::FILESPEC ||
           c == CI_Filespec::DIRECTORY;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CI_Filespec::CI_Filespec(segment zone, CI_String const& locale, CI_String const& spec)
    : _rights(READ), _multiparts(0), _options(0)
{
    char const* path = "";
    access rights = READ;
    switch (zone) {
    case FIXED:
        path = "$DV_FIXED";
        break;
    case SITEMOD:
    case EXECUTABLE:
        path = "$DV_SITEMOD";
        break;
    case WRITEABLE:
        path = "$DV_WRITEABLE";
        rights = RW;
        break;
    case CREATABLE:
        path = "$DV_WRITEABLE";
        rights = CREATE;
        break;
    }
    build(CI_String(path), locale, spec, rights, 1);
}

CI_Filespec::CI_Filespec(CI_String const& zone, CI_String const& locale, CI_String const& fs,
                         access rights, dv_bool_t isWild)
    : _rights(rights), _multiparts(0), _options(isWild ? 0 : OPT_NOWILD)
{
    build(zone, locale, fs, rights, 1);
}

CI_Filespec::CI_Filespec(CI_String const& fs, access rights, si_uint16_t options)
    : _rights(rights), _multiparts(0), _options(options)
{
    build(fs, CI_String(), CI_String(), rights, 0);
    _primary._canEscape = (options & OPT_CANESCAPE) != 0;
}

void CI_Filespec::toInternal(CI_String const& src, CI_String& dst)
{
    dst = toCI(internalForm(toStd(src)));
}

CI_String CI_Filespec::toExternal(CI_String const& src)
{
    std::string t = toStd(src);
    for (char& c : t) {
        if (c == FSEP)
            c = ':';
    }
    return toCI(t);
}

dv_bool_t CI_Filespec::cvt(CI_String const& src, CI_String& dst, dv_bool_t append)
{
    long limit = dv_si_option_value("DV_FILESPEC_EXPAND_LIMIT");
    if (limit == 0)
        limit = kDefaultExpandLimit;

    std::string text = internalForm(toStd(src));
    if (!text.empty() && text.find('$') != std::string::npos) {
        while (expandOne(text, src, limit)) {
        }
    }
    if (append && !text.empty())
        appendSlashes(text);
    dst = toCI(text);
    return text.find(FSEP) != std::string::npos;
}

void CI_Filespec::setPart(filepart& part, CI_String const& text, dv_bool_t append)
{
    part._multipart = cvt(text, part._fs, append);
    if (part._multipart)
        ++_multiparts;
}

void CI_Filespec::build(CI_String const& primary, CI_String const& def,
                        CI_String const& related, access rights, dv_bool_t append)
{
    _multiparts = 0;
    _rights = rights;
    if (!primary.isNull()) {
        setPart(_primary, primary, append);
        setPart(_def, def, append);
        setPart(_related, related, 0);
    } else if (def.isNull()) {
        setPart(_primary, related, 0);
    } else {
        setPart(_primary, def, append);
        setPart(_def, related, 0);
    }
    if (_multiparts > 1)
        CI_ExError(EINVAL).throwThis();
}

void CI_Filespec::addDefault(CI_String const& fs, si_uint16_t options)
{
    filepart* target = nullptr;
    if (_def._fs.isNull())
        target = &_def;
    else if (_related._fs.isNull())
        target = &_related;

    CI_String converted;
    dv_bool_t list = cvt(fs, converted, 0);
    if (target != nullptr) {
        if (list && _multiparts >= 1)
            CI_ExError(EINVAL).throwThis();
        target->_fs = converted;
        target->_canEscape = (options & OPT_CANESCAPE) != 0;
        target->_multipart = list;
        if (list)
            ++_multiparts;
    } else if (list || _related._multipart) {
        CI_ExError(EINVAL).throwThis();
    }
    // With both parts set the specification stays as it is.
    _options |= options;
}

// ---------------------------------------------------------------------------
// Parsing

int CI_Filespec::setOption() const
{
    int opt = 0;
    if (!_primary._canEscape)
        opt |= DV_FP_NOESCAPE_PRIMARY;
    if (!_def._canEscape)
        opt |= DV_FP_NOESCAPE_DEFAULT;
    if (!_related._canEscape)
        opt |= DV_FP_NOESCAPE_RELATED;
    return opt;
}

dv_bool_t CI_Filespec::canCreate(CI_String const& path)
{
    if (dv_si_can_access(path.data(), 0, 0))
        return dv_si_can_access(path.data(), DV_PP_WRITE, 0);
    return dv_si_can_access(path.data(), DV_PP_WRITE, 1);
}

dv_err_t CI_Filespec::canaccess(CI_String const& path) const
{
    dv_bool_t ok;
    switch (_rights) {
    case WRITE:
        ok = dv_si_can_access(path.data(), DV_PP_WRITE, 0);
        break;
    case RW:
        ok = dv_si_can_access(path.data(), DV_PP_READ | DV_PP_WRITE, 0);
        break;
    case CREATE:
        ok = canCreate(path);
        break;
    case EXECUTE:
        ok = dv_si_can_access(path.data(), DV_PP_EXECUTE, 0);
        break;
    default:
        ok = dv_si_can_access(path.data(), DV_PP_READ, 0);
        break;
    }
    return ok ? 0 : ENOENT;
}

char const* CI_Filespec::showAccess(access a)
{
    switch (a) {
    case READ:
        return "READ";
    case WRITE:
        return "WRITE";
    case RW:
        return "READ/WRITE";
    case CREATE:
        return "CREATE";
    case EXECUTE:
        return "EXECUTE";
    default:
        return "DONTCARE";
    }
}

void CI_Filespec::chainSpecification(CI_Exception_& e) const
{
    CI_String p = toExternal(_primary._fs);
    CI_String d = toExternal(_def._fs);
    CI_String r = toExternal(_related._fs);
    bool hasDef = !_def._fs.isNull();
    bool hasRel = !_related._fs.isNull();
    if (!hasDef && !hasRel)
        e.chain(CI_ESPECP, p);
    else if (!hasDef)
        e.chain(CI_ESPECPR, p, r);
    else if (!hasRel)
        e.chain(CI_ESPECPD, p, d);
    else
        e.chain(CI_ESPEC, p, d, r);
}

CI_String CI_Filespec::parse(component c) const
{
    return iparse(c, 0);
}

CI_String CI_Filespec::iparse(component c, dv_bool_t nothrow) const
{
    if (_multiparts > 0)
        return iparseList(c);

    CI_String primary = _primary._fs;
    size_t n = primary.length();
    dv_bool_t applyDef = 0;
    if (n > 1) {
        if (primary[n - 1] == '|')
            primary = CI_String(primary.data(), n - 1);
        else
            applyDef = 1;
    }
    CI_String def = applyDef ? _def._fs : CI_String();

    logInput(primary, _def._fs, applyDef, _related._fs, _rights);

    char buf[kBufSize];
    dv_err_t rc = dv_si_fparse(primary.data(), def.data(), _related._fs.data(), setOption(),
                               static_cast<dv_fparse_fld_t>(c), buf, sizeof buf, 0);
    if (rc == EINVAL)
        return CI_String::none;
    if (rc != 0) {
        CI_ExError e(rc);
        chainSpecification(e);
        e.throwThis();
    }
    CI_String result(buf);
    logCandidate(result);

    if (_rights != DONTCARE && !nothrow && isStrictComponent(c) && canaccess(result) != 0) {
        CI_ExWarning e(ENOENT);
        chainSpecification(e);
        e.throwThis();
    }
    logMatch(result);
    return result;
}

CI_String CI_Filespec::iparseList(component c) const
{
    bool strict = _rights != DONTCARE && isStrictComponent(c);
    CI_FilespecIterator it(*this, c == DIRECTORY ? CI_String("d") : CI_String(), 0);
    CI_String candidate;
    while (it.next(candidate)) {
        logCandidate(candidate);
        if (strict && canaccess(candidate) != 0 && (c != DIRECTORY || _rights != CREATE))
            continue;
        logMatch(candidate);
        return candidate;
    }
    if (strict) {
        CI_ExWarning e(ENOENT);
        chainSpecification(e);
        e.throwThis();
    }
    return CI_String::none;
}

// ---------------------------------------------------------------------------
// Texts

CI_String CI_Filespec::asString() const
{
    return toExternal(_primary._fs) + "," + toExternal(_def._fs) + "," +
           toExternal(_related._fs);
}

CI_String CI_Filespec::diagnostic() const
{
    CI_String out("\"");
    out += toExternal(_primary._fs);
    out += "\",\"";
    out += toExternal(_def._fs);
    out += "\",\"";
    out += toExternal(_related._fs);
    out += "\",CI_Filespec::";
    out += diagnosticAccess(_rights);
    return out;
}

dv_bool_t CI_Filespec::isAbsolutePath(char const* path)
{
    return path != nullptr && (path[0] == '/' || path[0] == '\\');
}

dv_bool_t CI_Filespec::isAbsolutePath(char const* path, size_t)
{
    return isAbsolutePath(path);
}

dv_bool_t CI_Filespec::isAbsolutePath(CI_String const& path)
{
    return isAbsolutePath(path.data());
}

void CI_Filespec::cleanEnvironment(char*** envp)
{
    if (envp == nullptr || *envp == nullptr)
        CI_ExFatal(EINVAL).throwThis();
    dv_err_t rc = si_env_put(envp, "DV_SHOW_FS_CANDIDATES", nullptr);
    if (rc == 0)
        rc = si_env_put(envp, "DV_SHOW_FS_MATCH", nullptr);
    if (rc != 0)
        CI_ExFatal(rc).throwThis();
}

// ---------------------------------------------------------------------------
// Debugging switches

void CI_Filespec::logInput(CI_String const& primary, CI_String const& def, dv_bool_t applyDef,
                           CI_String const& related, access a)
{
    if (!_debugShowInput)
        return;
    if (_wcShowInput.matches(primary) || _wcShowInput.matches(related) ||
        (applyDef && _wcShowInput.matches(def))) {
        CI_ExWarning(CI_EFSINPUT, primary, applyDef ? def : CI_String(), related,
                     CI_String(showAccess(a)))
            .log(CI_Exception_::QUIET_Level);
    }
}

void CI_Filespec::logCandidate(CI_String const& path)
{
    if (_debugShowCandidate && _wcShowCandidate.matches(path))
        CI_ExWarning(CI_EFSCANDIDATE, path).log(CI_Exception_::QUIET_Level);
}

void CI_Filespec::logCandidateDir(CI_String const& path)
{
    if (_debugShowCandidate && _wcShowCandidate.matches(path))
        CI_ExWarning(CI_EFSCANDIDATE_DIR, path).log(CI_Exception_::QUIET_Level);
}

void CI_Filespec::logMatch(CI_String const& path)
{
    if (_debugShowMatch && _wcShowMatch.matches(path))
        CI_ExWarning(CI_EFSMATCH, path).log(CI_Exception_::QUIET_Level);
}

void CI_Filespec::init()
{
    struct Switch {
        char const* var;
        dv_bool_t* flag;
        CI_Wildcard* wc;
    };
    Switch const switches[] = {
        {"DV_SHOW_FS_MATCH", &_debugShowMatch, &_wcShowMatch},
        {"DV_SHOW_FS_CANDIDATES", &_debugShowCandidate, &_wcShowCandidate},
    };
    for (Switch const& s : switches) {
        char const* value = getenv(s.var);
        if (value == nullptr)
            continue;
        *s.flag = 1;
        CI_String pattern(strcmp(value, "1") == 0 ? "*" : value);
        try {
            s.wc->setPattern(pattern, CI_Wildcard::WILD);
        } catch (CI_Exception& e) {
            if (e.getCode() != CI_EBADPATTERN)
                throw;
            e.chain(CI_EFSPATTERN, CI_String(s.var));
            e.log(CI_Exception_::QUIET_Level);
            continue;
        }
        if (!_debugShowInput) {
            _wcShowInput.setPattern(pattern, CI_Wildcard::WILD);
            _debugShowInput = 1;
        }
    }
}
