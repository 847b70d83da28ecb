// WXNIPHelper: copies the platform's table of network interfaces into a
// plain array of si_netif_t records whose texts are separate copies, owned
// by the caller until freeIFList. Stateless; any thread (the platform
// serialises interface walks).
#ifndef WXN_IP_HELPER_H
#define WXN_IP_HELPER_H

#include "dv_si_netif.h"

class WXNIPHelper {
public:
    // The number of interfaces (0 when there are none, and then nothing is
    // handed out) with the array in ifbuf; -1 on failure (logged).
    static int getIFList(si_netif_t** ifbuf);
    // Frees the texts of the first len records, then the array.
    static void freeIFList(si_netif_t* ifbuf, int len);

private:
    WXNIPHelper() = delete;
};

#endif
