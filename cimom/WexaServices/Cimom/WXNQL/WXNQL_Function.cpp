#include "WXNQL_Function.h"

#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaType.h"
#include "WXNLog.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_IdentifierFinder.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SymbolTable.h"

namespace {

struct FunctionName {
    const char* name;
    WXNQL_FunctionID id;
};

const FunctionName functionNames[] = {
    {"OBJECTPATH", WXNQL_FUNCTIONID_OBJECTPATH}, {"MIN", WXNQL_FUNCTIONID_MIN},
    {"MAX", WXNQL_FUNCTIONID_MAX},               {"COUNT", WXNQL_FUNCTIONID_COUNT},
    {"AVG", WXNQL_FUNCTIONID_AVG},               {"SUM", WXNQL_FUNCTIONID_SUM},
    {"INSTANCEOF", WXNQL_FUNCTIONID_INSTANCEOF},
};

// Walks the expression with a fresh identifier finder.
WXNSmrPtr<WXNQL_IdentifierFinder> findIdentifiers(const WXNSmrPtr<WXNQL_Evaluatable>& expression)
{
    WXNSmrPtr<WXNQL_IdentifierFinder> finder(new WXNQL_IdentifierFinder());
    WXNSmrPtr<WXNQL_ExpressionVisitor> visitor;
    CopySmrPtr(visitor, finder);
    expression->accept(visitor);
    return finder;
}

// The one class the expression names, or false.
bool singleClassName(const WXNQL_IdentifierFinder& finder, WXNString& className)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > names = finder.getClassNameList();
    if (names.IsNull() || names->entries() != 1 || names->first().IsNull())
        return false;
    className = *names->first();
    return true;
}

}  // namespace

WXNQL_Function::WXNQL_Function(WXNQL_FunctionID fid, const ParameterList& parameters)
    : _parameters(parameters.IsNull() ? ParameterList(new WXNValSlist<WXNSmrPtr<WXNQL_Evaluatable> >())
                                      : parameters),
      _fid(fid)
{
}

WXNQL_Function::~WXNQL_Function() {}

WXNQL_FunctionID WXNQL_Function::functionIDOf(const WXNString& name)
{
    for (const FunctionName& f : functionNames) {
        if (name.equalsIgnoreCase(f.name))
            return f.id;
    }
    return WXNQL_FUNCTIONID_UNKNOWN;
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Function::parse(WXNQL_SymbolTable& symbolTable,
                                                   WXNQL_Lexer& lexer,
                                                   const WXNQL_ProjectionMap& projMap,
                                                   const WXNString& queryString,
                                                   const WXNString& queryLanguage)
{
    const WXNString name = lexer.getCurrent().getValue();
    lexer.next(false);
    ParameterList parameters(new WXNValSlist<WXNSmrPtr<WXNQL_Evaluatable> >());
    do {
        lexer.next(false);
        parameters->append(
            WXNQL_Expression::parse(symbolTable, lexer, projMap, queryString, queryLanguage));
    } while (lexer.getCurrent().getType() == TokenCOMMA);
    if (lexer.getCurrent().getType() != TokenCLOSEPAREN)
        throw WXNQL_ParseException(0, "')' expected", lexer.getCurrentLineNr());
    const WXNQL_FunctionID fid = functionIDOf(name);
    if (fid == WXNQL_FUNCTIONID_UNKNOWN)
        throw WXNQL_ParseException(17, "Invalid function defined", lexer.getCurrentLineNr());
    if (parameters->entries() != 1)
        throw WXNQL_ParseException(
            17, "Incorrect number of arguments specified for the following method - '" + name + "'",
            lexer.getCurrentLineNr());
    if (fid == WXNQL_FUNCTIONID_OBJECTPATH) {
        WXNSmrPtr<WXNQL_IdentifierFinder> finder = findIdentifiers(parameters->first());
        if (finder->isPropertyReference()) {
            WXNSmrPtr<WXNString> className = finder->getClassName();
            WXNSmrPtr<WXNString> propertyName = finder->getPropertyName();
            if (className.IsNull() || className->length() != 0 || propertyName.IsNull())
                throw WXNQL_ParseException(
                    17, "Invalid argument specified to OBJECTPATH function. Only classnames allowed.",
                    lexer.getCurrentLineNr());
            // The bare name is the class or alias whose path is meant.
            *className = WXNString::toUpperCase(*propertyName);
            *propertyName = "NONE";
        }
    }
    lexer.next(false);
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_Function(fid, parameters));
}

WXNSmrPtr<IWexaValue> WXNQL_Function::evaluate(WXNQL_SymbolTable& symbolTable,
                                               WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_fid == WXNQL_FUNCTIONID_OBJECTPATH) {
        WXNString className;
        if (_parameters->entries() != 1 || _parameters->first().IsNull() || row.IsNull() ||
            !singleClassName(*findIdentifiers(_parameters->first()), className))
            return WXNSmrPtr<IWexaValue>();
        return row->getFullInstanceName(className);
    }
    if (_fid == WXNQL_FUNCTIONID_INSTANCEOF)
        return _instanceOf(symbolTable, row);
    throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, "Invalid function specified");
}

WXNSmrPtr<IWexaValue> WXNQL_Function::_instanceOf(WXNQL_SymbolTable& symbolTable,
                                                  WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_parameters->entries() != 1 || _parameters->first().IsNull() || row.IsNull())
        return WXNSmrPtr<IWexaValue>();
    const WXNSmrPtr<WXNQL_Evaluatable>& argument = _parameters->first();
    WXNSmrPtr<WXNQL_IdentifierFinder> finder = findIdentifiers(argument);
    if (!finder->isPropertyReference()) {
        WXNString className;
        if (!singleClassName(*finder, className))
            return WXNSmrPtr<IWexaValue>();
        return WXNSmrPtr<IWexaValue>(new CWexaValue(row->getCell(className)));
    }
    WXNSmrPtr<IWexaValue> value = argument->evaluate(symbolTable, row);
    if (value.IsNull())
        return value;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull())
        return WXNSmrPtr<IWexaValue>();
    if (type->isReference()) {
        WXNSmrPtr<IWexaInstanceName> reference = value->getReference();
        WXNQL_InstanceSource* source = symbolTable.getInstanceSource();
        if (reference.IsNull() || source == nullptr)
            return WXNSmrPtr<IWexaValue>();
        try {
            WXNSmrPtr<IWexaNameSpacePath> path = reference->getNameSpacePath();
            const WXNString nameSpace = path.IsNull() ? WXNString() : path->getLocalNameSpacePath();
            WXNSmrPtr<IWexaObject> instance =
                source->getInstance(nameSpace, reference, WXNQL_InstanceSource::PropertyList());
            if (instance.IsNull())
                return WXNSmrPtr<IWexaValue>();
            return WXNSmrPtr<IWexaValue>(new CWexaValue(instance));
        } catch (const WexaBaseException&) {
            try {
                WXNLog::log("WXNQL_Function::evaluate()",
                            "GetInstance failed while evaluating row for function 'INSTANCEOF'",
                            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                            WXNLog::CIMOMLOG);
            } catch (...) {
                // The row's value is null whether or not the line was logged.
            }
            return WXNSmrPtr<IWexaValue>();
        }
    }
    if (type->isObject())
        return value;
    return WXNSmrPtr<IWexaValue>();
}

void WXNQL_Function::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    WXNValSlistIterator<WXNSmrPtr<WXNQL_Evaluatable> > it(*_parameters);
    while (it()) {
        if (!it.key().IsNull())
            it.key()->accept(visitor);
    }
    visitor->visitFunction(*this);
}
