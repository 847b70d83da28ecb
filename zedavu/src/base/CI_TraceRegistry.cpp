// CI_TraceRegistry and ci_trace.
#include "CI_TraceRegistry.h"

#include <cstdarg>
#include <cstdio>
#include <iomanip>
#include <ostream>

#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "dv_si_time.h"

CI_Mutex CI_TraceRegistry::_lock;
CI_HashTable_U<CI_String, CI_TraceRegistry::entry_t> CI_TraceRegistry::_facilities(0, 16);

void CI_TraceRegistry::add(CI_String const& name, CI_String const& description, setf_t setf,
                           getf_t getf)
{
    CI_Locked_ guard(_lock);
    // The table's add would replace the value; the first registration stays.
    if (_facilities.contains(name))
        return;
    _facilities.add(name, entry_t(name, description, setf, getf));
}

void CI_TraceRegistry::remove(CI_String const& name)
{
    CI_Locked_ guard(_lock);
    _facilities.remove(name);
}

void CI_TraceRegistry::set(CI_String const& name, int level)
{
    CI_Locked_ guard(_lock);
    entry_t e;
    if (!_facilities.get(name, e))
        CI_ExError(22).throwThis();
    if (e.setf == nullptr)
        CI_ExError(11).throwThis();
    e.setf(level);
}

int CI_TraceRegistry::get(CI_String const& name)
{
    CI_Locked_ guard(_lock);
    entry_t e;
    if (!_facilities.get(name, e))
        CI_ExError(22).throwThis();
    if (e.getf == nullptr)
        CI_ExError(11).throwThis();
    return e.getf();
}

CI_Vector_U<CI_TraceRegistry::facility_t> CI_TraceRegistry::enumerate()
{
    CI_Locked_ guard(_lock);
    CI_Vector_U<facility_t> out(_facilities.size());
    CI_TableIterator_U<CI_String, entry_t> it(_facilities);
    while (it.next()) {
        entry_t const& e = it.value();
        facility_t f;
        f.name = e.name;
        f.description = e.description;
        f.level = e.getf != nullptr ? e.getf() : -1;
        out.addhi(f);
    }
    return out;
}

void CI_TraceRegistry::dump(std::ostream& os)
{
    CI_Vector_U<facility_t> list = enumerate();
    size_t width = 10;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name.length() + 4 > width)
            width = list[i].name.length() + 4;
    }
    int w = static_cast<int>(width);

    // CI_String's inserter ignores the field width: names go out as C texts.
    os << std::left << std::setw(w) << "Facility" << std::setw(10) << "Level" << "Description"
       << std::endl;
    os << std::left << std::setw(w) << "--------" << std::setw(10) << "-----" << "-----------"
       << std::endl;
    for (size_t i = 0; i < list.size(); ++i) {
        facility_t const& f = list[i];
        os << std::left << std::setw(w) << f.name.data();
        os.unsetf(std::ios::left);
        os << std::setw(5) << f.level << "     " << f.description << std::endl;
    }
}

namespace {

constexpr size_t traceLineSize = 127;

// Appends to buf at *len, never past the room kept for the newline.
void appendv(char* buf, size_t* len, char const* format, va_list ap)
{
    size_t limit = traceLineSize - 1;
    if (*len >= limit)
        return;
    int n = vsnprintf(buf + *len, limit - *len + 1, format, ap);
    if (n < 0)
        return;
    *len += static_cast<size_t>(n);
    if (*len > limit)
        *len = limit;
}

void append(char* buf, size_t* len, char const* format, ...) __attribute__((format(printf, 3, 4)));

void append(char* buf, size_t* len, char const* format, ...)
{
    va_list ap;
    va_start(ap, format);
    appendv(buf, len, format, ap);
    va_end(ap);
}

}  // namespace

void ci_trace(char const* facility, int time, int thread, char const* format, ...)
{
    // 126 characters, the newline and the terminator.
    char buf[traceLineSize + 1];
    size_t len = 0;
    buf[0] = '\0';

    if (time != 0)
        append(buf, &len, "[%s] ", CI_AbsTime().asString(1, dv_std_time_formats).data());
    if (thread != 0) {
        CI_Thread* self = CI_Thread::getSelf();
        append(buf, &len, "[t@%d (%s)] ", static_cast<int>(self->getThreadId()),
               self->getName().data());
    }
    if (facility != nullptr)
        append(buf, &len, "%s: ", facility);

    va_list ap;
    va_start(ap, format);
    appendv(buf, &len, format, ap);
    va_end(ap);

    buf[len++] = '\n';
    buf[len] = '\0';
    fputs(buf, stderr);
}
