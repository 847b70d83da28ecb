// CI_FlowLogger_U: a tracing pass-through flow.
#include "CI_FlowLogger_U.h"

#include <ostream>

#include "CI_Time.h"
#include "CI_fmt.h"

namespace {

void put(std::ostream& out, CI_String const& s)
{
    out.write(s.data(), static_cast<std::streamsize>(s.length()));
}

void header(std::ostream& out, CI_String const& name, char const* what)
{
    out << "Flow \"";
    put(out, name);
    out << "\" " << what;
}

}  // namespace

CI_FlowLogger_U::CI_FlowLogger_U(Which which, std::ostream& out) : CI_Flow_U(), _which(which), _osp(&out)
{
    setBits(LOGGER);
}

CI_FlowLogger_U::CI_FlowLogger_U(CI_FlowLogger_U const& other)
    : CI_Flow_U(other), _which(other._which), _osp(other._osp)
{
}

CI_Flow_U* CI_FlowLogger_U::clone() const
{
    return new CI_FlowLogger_U(*this);
}

CI_String CI_FlowLogger_U::className() const
{
    return CI_String("CI_FlowLogger_U");
}

void CI_FlowLogger_U::dump(char const* bytes, size_t count, std::ostream* out) const
{
    put(*out, CI_fmt(CI_String(bytes, count), CI_FMT_HEX));
    *out << '\n';
}

size_t CI_FlowLogger_U::read(char* buffer, size_t count)
{
    size_t n = _downstream != nullptr ? _downstream->read(buffer, count) : 0;
    if (_which & READS) {
        header(*_osp, name(), "read up to ");
        *_osp << count << " bytes; returns " << n << " bytes at ";
        put(*_osp, CI_AbsTime().asString(1, nullptr));
        *_osp << ":\n";
        dump(buffer, n, _osp);
    }
    return n;
}

void CI_FlowLogger_U::write(char const* bytes, size_t count)
{
    if (_which & WRITES) {
        header(*_osp, name(), "write ");
        *_osp << count << " bytes at ";
        put(*_osp, CI_AbsTime().asString(1, nullptr));
        *_osp << ":\n";
        dump(bytes, count, _osp);
    }
    if (_downstream != nullptr)
        _downstream->write(bytes, count);
}

dv_bool_t CI_FlowLogger_U::readableNow(CI_Time const& limit) const
{
    CI_AbsTime start;
    dv_bool_t ready = _downstream != nullptr ? _downstream->readableNow(limit) : 0;
    if (_which & WAITS) {
        CI_AbsTime now;
        *_osp << "readableNow(";
        put(*_osp, limit.asString(1, nullptr));
        *_osp << ") => " << (ready ? "TRUE" : "FALSE") << " after ";
        put(*_osp, (now - start).asString(1, nullptr));
        *_osp << " at ";
        put(*_osp, now.asString(1, nullptr));
        *_osp << '\n';
    }
    return ready;
}
