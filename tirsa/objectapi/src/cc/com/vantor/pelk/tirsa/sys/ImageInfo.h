// The image information record of libVantorTirsa4Api: one constant record
// naming the library, its maker and version, with a short list of named
// attributes, for tools that inspect the library from outside. The caller
// never frees or changes it.
#ifndef COM_VANTOR_PELK_TIRSA_SYS_IMAGEINFO_H
#define COM_VANTOR_PELK_TIRSA_SYS_IMAGEINFO_H

#include <stdint.h>

extern "C" {

struct BexlImageAttr_t {
    const char* name;
    const char* value;
};

// A fixed layout: schema_ver says which.
struct BexlImageInfo_t {
    uint16_t schema_ver;
    uint16_t version[4];
    const char* caption;
    const char* product;
    const char* vendor;
    const char* copyright;
    const char* product_ver;
    const char* build_ver;
    uint16_t attr_count;
    const BexlImageAttr_t* attributes;
};

// The library's record; the same address on every call.
const BexlImageInfo_t* get_tirsa_image_info();
}

namespace com::vantor::pelk::tirsa::api {

// The same record as get_tirsa_image_info().
const BexlImageInfo_t* GetImageInfo();

}  // namespace com::vantor::pelk::tirsa::api

#endif
