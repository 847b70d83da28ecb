// WXNBufStore: a stream buffer's memory area and whether the buffer owns
// it. An owned area is freed (as an array) when the store is destroyed;
// nothing else frees it. Not copyable; used by the thread of its buffer.
#ifndef WXN_BUF_STORE_H
#define WXN_BUF_STORE_H

class WXNBufStore {
public:
    WXNBufStore() : _Base(nullptr), _Ebuf(nullptr), _bDelete(false) {}
    ~WXNBufStore()
    {
        if (_bDelete && _Base != nullptr) {
            delete[] _Base;
        }
    }
    WXNBufStore(const WXNBufStore&) = delete;
    WXNBufStore& operator=(const WXNBufStore&) = delete;

    char* getBase() const { return _Base; }
    char* getBuf() const { return _Ebuf; }
    // A null argument keeps the old value.
    void setBase(char* base)
    {
        if (base != nullptr) {
            _Base = base;
        }
    }
    void setBuf(char* ebuf)
    {
        if (ebuf != nullptr) {
            _Ebuf = ebuf;
        }
    }
    void setDelete(bool owned) { _bDelete = owned; }

private:
    char* _Base;
    char* _Ebuf;
    bool _bDelete;
};

#endif
