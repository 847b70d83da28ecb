// CI_MD: 32-bit integers to and from 4 bytes, most significant first.
// Stateless; callers supply 4 bytes of room.
#ifndef CI_MD_H
#define CI_MD_H

class CI_MD {
public:
    static void marshal(unsigned int v, char* to);
    static void marshal(int v, char* to);
    static unsigned int uint32(char* from);
    // The same bits as uint32, taken as a signed value.
    static int int32(char* from);
};

#endif
