// IReturnQueryResultClass: whether the request asked for the class of the
// query's results. No data; no locking (one request thread).
#ifndef IRETURN_QUERY_RESULT_CLASS_H
#define IRETURN_QUERY_RESULT_CLASS_H

class IReturnQueryResultClass {
public:
    virtual bool getReturnQueryResultClass() const = 0;
    virtual ~IReturnQueryResultClass() {}
};

#endif
