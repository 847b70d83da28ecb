#include "NX_IPAddressIterator_U.h"

#include <arpa/inet.h>
#include <math.h>

#include "CI_Exception.h"
#include "CI_fmt.h"
#include "NX_Errors.h"

NX_IPAddressIterator_U::NX_IPAddressIterator_U(NX_IPAddress const& baseAddress,
                                               size_t prefixLength,
                                               dv_bool_t includeReservedAddresses)
    : _currentAddress(baseAddress),
      _last(baseAddress),
      _prefixLength(prefixLength),
      _bound(0),
      _includeReservedAddresses(includeReservedAddresses)
{
    size_t bits = 8 * baseAddress.getAddressSize();
    if (prefixLength > bits)
        CI_ExError(NX_BAD_PREFIX, CI_fmt(static_cast<unsigned long>(prefixLength))).throwThis();
    _currentAddress = baseAddress.getPrefix(prefixLength);
    _last = _currentAddress;
    _last.setHostToOnes(prefixLength);
    if (!includeReservedAddresses && prefixLength < bits) {
        _currentAddress.incr();
        _last.decr();
    }
}

dv_bool_t NX_IPAddressIterator_U::next()
{
    // The test comes before the step, so _last itself is delivered and the
    // walk stays at _last once it has ended.
    if (_currentAddress < _last) {
        if (_bound)
            _currentAddress.incr();
        _bound = 1;
        return 1;
    }
    _bound = 0;
    return 0;
}

dv_bool_t NX_IPAddressIterator_U::next(NX_IPAddress& addr)
{
    if (!next())
        return 0;
    addr = _currentAddress;
    return 1;
}

NX_IPAddress const& NX_IPAddressIterator_U::address() const
{
    if (!_bound)
        CI_ExError(NX_EUNBOUNDITER).throwThis();
    return _currentAddress;
}

double NX_IPAddressIterator_U::getAddressCount() const
{
    long d = static_cast<long>(8 * _currentAddress.getAddressSize()) -
             static_cast<long>(_prefixLength);
    if (d <= 0)
        return 0.0;
    double count = ldexp(1.0, static_cast<int>(d));
    return _includeReservedAddresses ? count : count - 2.0;
}

size_t NX_IPAddressIterator_U::netmaskToPrefixLength(uint32_t netmask)
{
    uint32_t mask = ntohl(netmask);
    size_t n = 0;
    while (n < 32 && (mask & (0x80000000u >> n)) != 0)
        ++n;
    return n;
}
