// ReturnQueryResultClassOperationBase: holds the ReturnQueryResultClass
// flag, false until set. No locking (one request thread).
#ifndef RETURN_QUERY_RESULT_CLASS_OPERATION_BASE_H
#define RETURN_QUERY_RESULT_CLASS_OPERATION_BASE_H

#include "IReturnQueryResultClass.h"

class ReturnQueryResultClassOperationBase : public virtual IReturnQueryResultClass {
public:
    ReturnQueryResultClassOperationBase();
    ~ReturnQueryResultClassOperationBase() override;

    bool getReturnQueryResultClass() const override;
    virtual void setReturnQueryResultClass(bool returnQueryResultClass);

private:
    bool returnQueryResultClass;
};

#endif
