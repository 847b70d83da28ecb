// WSManCimFactory10: the factory of DSP0227 CIM-binding information.
#ifndef WSMANCIM_FACTORY10_H
#define WSMANCIM_FACTORY10_H

#include "WSManCimFactory.h"

class WSManCimFactory10 : public WSManCimFactory {
public:
    ~WSManCimFactory10() override;

    WXNSmrPtr<WSManCimInfo> createEmptyWSManCimInfo() override;
};

#endif
