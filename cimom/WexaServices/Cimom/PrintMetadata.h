// qumo::cimom::test::PrintMetadata: printers of what the server knows about
// a class (its qualifiers, property, method and parameter definitions) for
// diagnosis by hand. No path of the server calls them and they log nothing.
//
// Each printer writes whole lines, each ended by a newline, onto the stream
// it is given, every line after the given indent; nested elements get the
// indent plus two blanks. The metadata is only read and stays the caller's.
// Thread-safety: that of the stream; the metadata is read-only.
#ifndef QUMO_CIMOM_TEST_PRINT_METADATA_H
#define QUMO_CIMOM_TEST_PRINT_METADATA_H

#include <ostream>

#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"
#include "IQualified.h"
#include "IWexaClass.h"
#include "WXNString.h"

namespace qumo {
namespace cimom {
namespace test {

class PrintMetadata {
public:
    static void classDef(std::ostream& os, const IWexaClass& cls, const WXNString& indent);
    static void propertyDefs(std::ostream& os, const IWexaClass& cls, const WXNString& indent);
    static void propertyDef(std::ostream& os, const qumo::IPropertyDef& def, const WXNString& indent);
    static void methodDefs(std::ostream& os, const IWexaClass& cls, const WXNString& indent);
    static void methodDef(std::ostream& os, const qumo::IMethodDef& def, const WXNString& indent);
    static void parameterDefs(std::ostream& os, const qumo::IMethodDef& def, const WXNString& indent);
    static void parameterDef(std::ostream& os, const qumo::IParameterDef& def, const WXNString& indent);
    static void qualifiers(std::ostream& os, const qumo::IQualified& element, const WXNString& indent);

private:
    PrintMetadata() = delete;
};

}  // namespace test
}  // namespace cimom
}  // namespace qumo

#endif
