// The authority line protocol: specifications, packets, messages, codes.
#include "net/CI_AuthorityProtocol.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "CI_Errors.h"

namespace CI_AuthorityProtocol {

namespace {

struct Word {
    char const* word;
    dv_err_t code;
};

// The words a reply's code may be, and the entries they stand for.
Word const kErrorWords[] = {
    {"BadFileName", AUTH_EBADFNAMED},
    {"BadFileNameDefault", AUTH_EBADFNAMEDEFAULT},
    {"BadMXPassword", AUTH_EBADSENDPW},
    {"BadMXUser", AUTH_EBADSENDUSER},
    {"BadLocalUser", AUTH_EBADLOCALUSER},
    {"BadLogin", AUTH_EBADLOGIN},
    {"BadMessageAuth", AUTH_EBADMESSAGE_AUTH},
    {"BadPrivilege", AUTH_EBADPRIV},
    {"BadSysLogin", AUTH_EBADLOGINSYS},
    {"BadTarget", AUTH_EBADSERVER},
    {"CantAsk", AUTH_ECANTASK},
    {"UnknownMsg", AUTH_EUNKNOWNATAUTH},
    {"CantAskDefault", AUTH_ECANTASKDEF},
    {"CredentialsValid", AUTH_CREDVALID},
    {"GenericMessage", AUTH_GENERICMSG},
    {"LogonTypeNotGranted", AUTH_ELOGON_TYPE_NOT_GRANTED},
    {"NeedActAsOS", AUTH_EPRIVILEGE_NOT_HELD},
    {"NoOpenClient", AUTH_ENOOPEN},
    {"NoOpenServer", AUTH_ENOOPEN_SRV},
    {"NotAuthenticated", AUTH_ENOTAUTHENTICATED},
    {"NotClientAuth", AUTH_ENOTCLIENT},
    {"NotServerAuth", AUTH_ENOTSERVER},
    {"SuccessfulLogin", AUTH_ESUCCESS},
    {"UserCancelled", AUTH_UCANCEL},
};

char const MASK[] = "********";

// The first position at or after from of c outside quotes, or NPOS.
size_t unquoted(CI_String const& s, char c, size_t from)
{
    char quote = 0;
    for (size_t i = from; i < s.length(); ++i) {
        char x = s.unsafeAt(i);
        if (quote != 0) {
            if (x == quote)
                quote = 0;
        } else if (x == '"' || x == '\'') {
            quote = x;
        } else if (x == c) {
            return i;
        }
    }
    return CI_String::NPOS;
}

}  // namespace

CI_String expandSpecification(CI_String const& spec)
{
    if (spec == "<STD>")
        return CI_String("IDENTIFY=dv_authority,AUTHENTICATE=dv_authority");
    if (spec == "<NONE>")
        return CI_String("IDENTIFY=dv_authnone,AUTHENTICATE=dv_authnone");
    if (spec.first(CI_String("IDENTIFY=")) == CI_String::NPOS &&
        unquoted(spec, ',', 0) == CI_String::NPOS)
        return "IDENTIFY=" + spec + ",AUTHENTICATE=" + spec;
    return spec;
}

bool specificationPart(CI_String const& spec, char const* mark, CI_String& value)
{
    size_t at = spec.first(CI_String(mark));
    if (at == CI_String::NPOS)
        return false;
    size_t from = at + std::strlen(mark);
    size_t end = unquoted(spec, ',', from);
    if (end == CI_String::NPOS)
        end = spec.length();
    value = end > from ? spec(from, end - from) : CI_String();
    return true;
}

void splitCommand(CI_String const& command, CI_String& program, CI_String& arguments)
{
    size_t blank = unquoted(command, ' ', 0);
    if (blank == CI_String::NPOS) {
        program = command;
        arguments = CI_String();
        return;
    }
    program = blank > 0 ? command(0, blank) : CI_String();
    arguments = command(blank);
}

CI_String message(std::vector<CI_String> const& fields)
{
    CI_String m;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m += SEPARATOR;
        m += fields[i];
    }
    m += '\n';
    return m;
}

std::vector<CI_String> packets(CI_String const& message)
{
    std::vector<CI_String> out;
    if (message.length() <= PACKET) {
        out.push_back(message);
        return out;
    }
    size_t at = 0, n = message.length();
    while (n - at >= PACKET) {
        CI_String p("+");
        p += message(at, PACKET - 2);
        p += '\n';
        out.push_back(p);
        at += PACKET - 2;
    }
    out.push_back("-" + message(at));
    return out;
}

bool splitFields(CI_String const& message, std::vector<CI_String>& fields)
{
    fields.clear();
    size_t start = 0, n = message.length();
    for (size_t i = 0; i < n; ++i) {
        char c = message.unsafeAt(i);
        if (c != SEPARATOR && c != '\n')
            continue;
        if (fields.size() == MAX_FIELDS)
            return false;
        fields.push_back(i > start ? message(start, i - start) : CI_String());
        start = i + 1;
    }
    return !fields.empty();
}

CI_String shown(std::vector<CI_String> const& fields)
{
    // Position of a secret in the messages that carry one.
    size_t secret = 0;
    if (!fields.empty()) {
        if (fields[0] == "credentials" || fields[0] == "prompt")
            secret = 2;
        else if (fields[0] == "prompt?")
            secret = 4;
        else if (fields[0] == "authenticate?")
            secret = 3;
    }
    CI_String s;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            s += ':';
        s += (secret != 0 && i == secret && !fields[i].isNull()) ? CI_String(MASK) : fields[i];
    }
    return s;
}

dv_err_t errorCode(CI_String const& text)
{
    char const* p = text.data();
    char const* q = p;
    while (std::isspace(static_cast<unsigned char>(*q)))
        ++q;
    if (*q == '+' || *q == '-')
        ++q;
    if (std::isdigit(static_cast<unsigned char>(*q))) {
        errno = 0;
        long v = std::strtol(p, nullptr, 10);
        if (errno == ERANGE || v > INT_MAX || v < INT_MIN)
            return AUTH_INVALIDECODE;
        return static_cast<dv_err_t>(v);
    }
    for (Word const& w : kErrorWords) {
        if (text == w.word)
            return w.code;
    }
    return AUTH_INVALIDECODE;
}

// ---------------------------------------------------------------------------
// Reader

namespace {

void wipe(std::string& s)
{
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

}  // namespace

void Reader::reset()
{
    wipe(_raw);
    wipe(_pending);
    _at = 0;
    _scanned = 0;
}

void Reader::discard(char const* p, size_t n)
{
    add(p, n);
    CI_String dropped;
    Result r;
    while (take(dropped, r)) {
    }
}

void Reader::endDiscard()
{
    // The rest of a message cut here arrives later: it is dropped too.
    if (_raw.size() > _at) {
        _skippingChain = !_pending.empty() || _raw[_at] == '+';
        _skipping = true;
    } else if (!_pending.empty()) {
        _skippingChain = true;
    }
    reset();
}

void Reader::add(char const* p, size_t n)
{
    // A zero byte ends what one read brought.
    void const* zero = std::memchr(p, '\0', n);
    if (zero != nullptr)
        n = static_cast<size_t>(static_cast<char const*>(zero) - p);
    _raw.append(p, n);
}

void Reader::compact()
{
    if (_at == 0 || _at < _raw.size() / 2)
        return;
    explicit_bzero(&_raw[0], _at);
    _raw.erase(0, _at);
    _at = 0;
}

bool Reader::take(CI_String& message, Result& r)
{
    for (;;) {
        size_t nl = _raw.find('\n', _at + _scanned);
        if (nl == std::string::npos) {
            _scanned = _raw.size() - _at;
            break;
        }
        char const* line = _raw.data() + _at;
        size_t len = nl + 1 - _at;
        _at = nl + 1;
        _scanned = 0;
        char kind = line[0];
        if (_skipping) {
            _skipping = false;
            continue;
        }
        if (_skippingChain) {
            _skippingChain = kind == '+';
            continue;
        }
        if (kind == '+') {
            if (len > 2)
                _pending.append(line + 1, len - 2);
        } else if (kind != '-' || len > 2) {
            size_t skip = kind == '-' ? 1 : 0;
            std::string whole = _pending;
            whole.append(line + skip, len - skip);
            message = CI_String(whole.data(), whole.size());
            wipe(whole);
            wipe(_pending);
            compact();
            r = MESSAGE;
            return true;
        }
        if (_pending.size() > MAX_MESSAGE) {
            reset();
            _skippingChain = true;
            r = TOO_LONG;
            return true;
        }
    }
    compact();
    if (_skipping) {
        reset();
        return false;
    }
    if (_raw.size() - _at + _pending.size() > MAX_MESSAGE) {
        _skippingChain = !_pending.empty() || _raw[_at] == '+';
        reset();
        _skipping = true;
        r = TOO_LONG;
        return true;
    }
    return false;
}

}  // namespace CI_AuthorityProtocol
