// KeyBindingFault: the kinds of the operation handler's refusal of an
// instance name's keys (CIM_ERR_INVALID_PARAMETER), carried as the type of
// its exception, so that a protocol whose keys are its own elements can
// answer in its own terms (WS-Management: wsman:InvalidSelectors with the
// detail of the kind). Only the operation's own target or source carries
// one; a name inside a method's parameter is a parameter's value.
#ifndef KEY_BINDING_FAULT_H
#define KEY_BINDING_FAULT_H

namespace KeyBindingFault {

// A key bound twice.
constexpr const char* DUPLICATE = "DuplicateKey";
// A key that names no property of the class, or no key of it.
constexpr const char* UNEXPECTED = "UnexpectedKey";

}  // namespace KeyBindingFault

#endif
