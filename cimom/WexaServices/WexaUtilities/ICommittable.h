// ICommittable: anything whose pending changes can be made final by commit().
#ifndef ICOMMITTABLE_H
#define ICOMMITTABLE_H

class ICommittable {
public:
    virtual ~ICommittable() {}
    virtual void commit() = 0;
};

#endif
