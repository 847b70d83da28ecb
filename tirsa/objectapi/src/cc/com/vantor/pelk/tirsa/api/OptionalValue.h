// com::vantor::pelk::tirsa::api::OptionalValue: a value of any type that
// may be absent. Reading an absent value raises a LogicException
// "Attempt to access non-existent optional value.". Not locked.
#ifndef COM_VANTOR_PELK_TIRSA_API_OPTIONALVALUE_H
#define COM_VANTOR_PELK_TIRSA_API_OPTIONALVALUE_H

namespace com::vantor::pelk::tirsa::api {

class OptionalValueBase {
public:
    static const char* const CLASS_NAME;  // "OptionalValue"

protected:
    [[noreturn]] static void throwNotPresentException();
};

template <class T>
class OptionalValue : public OptionalValueBase {
public:
    OptionalValue() : have_val(false), opt_val() {}
    OptionalValue(const T& value) : have_val(true), opt_val(value) {}
    OptionalValue(const OptionalValue& other) = default;
    OptionalValue& operator=(const OptionalValue& other) = default;
    OptionalValue& operator=(const T& value)
    {
        opt_val = value;
        have_val = true;
        return *this;
    }

    bool hasValue() const { return have_val; }
    const T& getValue() const
    {
        if (!have_val)
            throwNotPresentException();
        return opt_val;
    }
    T& getValue()
    {
        if (!have_val)
            throwNotPresentException();
        return opt_val;
    }
    operator const T&() const { return getValue(); }
    operator T&() { return getValue(); }

private:
    bool have_val;
    T opt_val;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
