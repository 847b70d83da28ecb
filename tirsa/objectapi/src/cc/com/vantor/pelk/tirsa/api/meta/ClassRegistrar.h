// com::vantor::pelk::tirsa::api::meta::ClassRegistrar: a node of a list of
// class-definition functions, linked by the static initialisers of the code
// that registers. The newest registrar is the head. The list has no lock of
// its own; a registrar outlives the head that points to it.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_CLASSREGISTRAR_H
#define COM_VANTOR_PELK_TIRSA_API_META_CLASSREGISTRAR_H

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace com::vantor::pelk::tirsa::api::meta {

class ClassRegistrar {
public:
    typedef const api::ClassDef& (*ClassDefAccessor_f)();

    // initNext = head, then head = this. acc is not called here.
    ClassRegistrar(ClassDefAccessor_f acc, const ClassRegistrar*& head)
        : getClass(acc), initNext(head)
    {
        head = this;
    }
    ClassRegistrar(const ClassRegistrar&) = delete;
    ClassRegistrar& operator=(const ClassRegistrar&) = delete;

    const ClassDefAccessor_f getClass;
    // The registrar made before this one, null for the first. Lists that
    // unlink their nodes (core::ApiClassRegistrar) rewrite it.
    const ClassRegistrar* initNext;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
