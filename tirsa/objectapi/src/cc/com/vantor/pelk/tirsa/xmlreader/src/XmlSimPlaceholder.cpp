// Holds the library's place until its loaders are built.
namespace com { namespace vantor { namespace pelk { namespace tirsa { namespace xmlreader {
int xmlSimPlaceholder() { return 0; }
} } } } }
