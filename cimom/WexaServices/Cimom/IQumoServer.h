// qumo::IQumoServer: the interface of the server object. The provider
// context keeps a reference to it and hands it out to providers; the server
// object outlives every provider.
#ifndef QUMO_IQUMOSERVER_H
#define QUMO_IQUMOSERVER_H

namespace qumo {

class IQumoServer {
public:
    virtual ~IQumoServer() {}
};

}  // namespace qumo

#endif
