// IContinueOnError: the ContinueOnError flag of a pulled Open. No data; no
// locking (one request thread).
#ifndef ICONTINUE_ON_ERROR_H
#define ICONTINUE_ON_ERROR_H

class IContinueOnError {
public:
    virtual bool getContinueOnError() const = 0;
    virtual ~IContinueOnError() {}
};

#endif
