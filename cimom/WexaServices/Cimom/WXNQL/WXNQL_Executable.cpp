#include "WXNQL_Executable.h"

#include "CWexaBaseObject.h"
#include "IWexaInstanceName.h"
#include "WXNQL_Exception.h"

WXNQL_Executable::WXNQL_Executable(const WXNString& className,
                                   WXNSmrPtr<WXNValSlist<WXNString> > selected,
                                   std::unique_ptr<WXNQL_Condition> condition, bool ignoreCase)
    : _className(className), _selected(selected), _condition(std::move(condition)),
      _ignoreCase(ignoreCase)
{
}

WXNQL_Executable::~WXNQL_Executable() {}

WXNSmrPtr<WXNValSlist<WXNString> > WXNQL_Executable::getClassNames() const
{
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    names->append(_className);
    return names;
}

WXNSmrPtr<IWexaObject> WXNQL_Executable::_project(IWexaObject& instance) const
{
    // The projection keeps the instance path whole, keys included.
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(instance, _selected, false));
}

void WXNQL_Executable::execute(WXNQL_SymbolTable& symbols,
                               const WXNSmrPtr<WXNQL_DataTable>& table, std::ostream* out,
                               const WXNString& nameSpace) const
{
    static const char* const Where = "WXNQL_Executable::execute";
    WXNQL_InstanceSource* source = symbols.getInstanceSource();
    if (source == nullptr)
        throw WXNQL_Exception(Where, "No instance source to read " + _className + " from",
                              WXNQL_Exception::EVALUATION);
    WXNQL_InstanceSource::InstanceList instances = source->enumerateInstances(nameSpace, _className);
    if (instances.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*instances);
    while (it()) {
        WXNSmrPtr<IWexaObject> instance = it.key();
        if (instance.IsNull())
            continue;
        if (_condition && !_condition->matches(*instance, _ignoreCase))
            continue;
        WXNSmrPtr<WXNQL_DataRow> row(new WXNQL_DataRow());
        row->addCell(_selected.IsNull() ? instance : _project(*instance));
        table->addRow(row);
        if (out != nullptr) {
            WXNSmrPtr<IWexaInstanceName> path = instance->getInstanceName();
            *out << (path.IsNull() ? WXNString() : path->toString()) << '\n';
        }
    }
}
