#include "WXNQL_Query.h"

#include <typeinfo>

#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WXNQL_Arithmetic.h"
#include "WXNQL_Association.h"
#include "WXNQL_Comparison.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionFactor.h"
#include "WXNQL_ExpressionTerm.h"
#include "WXNQL_Factor.h"
#include "WXNQL_FromClause.h"
#include "WXNQL_Function.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_OrderByClause.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SelectList.h"
#include "WXNQL_SelectedEntry.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_Term.h"
#include "WXNQL_WhereClause.h"
#include "WexaProviderPluginManager.h"

WXNQL_Query::WXNQL_Query(WXNSmrPtr<WXNQL_Executable>& selectList,
                         WXNSmrPtr<WXNQL_Executable>& fromClause,
                         WXNSmrPtr<WXNQL_Executable>& whereClause,
                         WXNSmrPtr<WXNQL_FormatClause>& formatClause, WXNboolean isNestedQuery,
                         WXNSmrPtr<WXNQL_Executable>& orderbyClause, const WXNString& queryString,
                         const WXNString& queryLanguage)
    : _selectList(selectList), _fromClause(fromClause), _whereClause(whereClause),
      _formatClause(formatClause), _isNestedQuery(isNestedQuery), _orderbyClause(orderbyClause),
      _queryString(queryString), _queryLanguage(queryLanguage)
{
}

WXNQL_Query::~WXNQL_Query() {}

namespace {

// Sets the first empty name of an entry's class-name list.
void setFirstEmptyName(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > >& names,
                       const WXNString& name)
{
    if (names.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<WXNString> > it(*names);
    while (it()) {
        if (!it.key().IsNull() && it.key()->length() == 0) {
            *it.key() = name;
            return;
        }
    }
}

}  // namespace

WXNSmrPtr<WXNQL_Executable> WXNQL_Query::parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                               WXNboolean isNestedQuery,
                                               const WXNString& queryString,
                                               const WXNString& queryLanguage,
                                               const WXNString& nameSpace)
{
    WXNQL_ProjectionMap projMap(new WXNQL_ClassInfoMap(hashKeyWXNString, 150));

    WXNSmrPtr<WXNQL_Executable> selectList =
        WXNQL_SelectList::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNSmrPtr<WXNQL_SelectList> typedSelectList;
    ForceCopySmrPtr(typedSelectList, selectList);
    if (typedSelectList.IsNull())
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, "Missing select list");

    WXNSmrPtr<WXNQL_Executable> fromClause =
        WXNQL_FromClause::parse(symbolTable, lexer, typedSelectList, queryString, queryLanguage);

    NameSet classes;
    NameSet aliases;
    _getClassesAndAliases(symbolTable, classes, aliases);
    UpdateContext context(nameSpace, classes, aliases, symbolTable);
    _findSelectClasses(*typedSelectList, projMap, context);
    _verifySymbolsAndUpdateSymbolTable(symbolTable, projMap);

    WXNSmrPtr<WXNQL_Executable> whereClause;
    if (lexer.getCurrent().getType() == TokenWHERE) {
        whereClause = WXNQL_WhereClause::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        WXNSmrPtr<WXNQL_WhereClause> typedWhere;
        ForceCopySmrPtr(typedWhere, whereClause);
        _findWhereClasses(*typedWhere, context);
    }

    WXNSmrPtr<WXNQL_Executable> orderbyClause;
    if (lexer.getCurrent().getType() == TokenORDER) {
        lexer.next(false);
        if (lexer.getCurrent().getType() != TokenBY)
            throw WXNQL_ParseException(
                19, "Invalid ORDER BY clause.  ORDER specified without corresponding BY keyword.",
                lexer.getCurrentLineNr());
        orderbyClause = WXNQL_OrderByClause::parse(symbolTable, lexer, projMap, typedSelectList,
                                                   queryString, queryLanguage);
        // The sort key binds its unqualified properties like WHERE does;
        // left unbound it would read no value on any row and sort nothing.
        WXNSmrPtr<WXNQL_OrderByClause> typedOrderBy;
        ForceCopySmrPtr(typedOrderBy, orderbyClause);
        const WXNSmrPtr<WXNQL_Evaluatable>& key = typedOrderBy->getExpression();
        if (!key.IsNull()) {
            try {
                _updateExpression(dynamic_cast<const WXNQL_Arithmetic&>(*key), context);
            } catch (const std::bad_cast& e) {
                throw WXNQL_Exception(
                    WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                    WXNString("Unexpected std::bad_cast exception while updating ORDER BY classes: ") +
                        e.what());
            }
        }
    }

    WXNSmrPtr<WXNQL_FormatClause> formatClause;
    if (lexer.getCurrent().getType() == TokenFORMAT)
        formatClause = WXNQL_FormatClause::parse(symbolTable, lexer);

    if (!isNestedQuery && lexer.getCurrent().getType() != TokenEOF)
        throw WXNQL_ParseException(2, "unexpected token '" + lexer.getCurrent().getValue() + "' found",
                                   lexer.getCurrentLineNr());

    return WXNSmrPtr<WXNQL_Executable>(new WXNQL_Query(selectList, fromClause, whereClause,
                                                       formatClause, isNestedQuery, orderbyClause,
                                                       queryString, queryLanguage));
}

void WXNQL_Query::execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                          std::ostream* out, const WXNString& nameSpace) const
{
    _fromClause->execute(symbolTable, table, nullptr, nameSpace);
    if (!_whereClause.IsNull() && !table->allCellsPreFiltered())
        _whereClause->execute(symbolTable, table, nullptr, nameSpace);
    if (_isNestedQuery)
        return;
    if (!_orderbyClause.IsNull()) {
        _selectList->execute(symbolTable, table, nullptr, nameSpace);
        if (!table->allCellsPreFiltered())
            _orderbyClause->execute(symbolTable, table, nullptr, nameSpace);
    }
    _selectList->execute(symbolTable, table, out, nameSpace);
}

void WXNQL_Query::_getClassesAndAliases(WXNQL_SymbolTable& symbolTable, NameSet& classes,
                                        NameSet& aliases)
{
    WXNValMapIterator<WXNString, WXNSmrPtr<WXNQL_Symbol> > it(symbolTable.getSymbolHashMap());
    while (it()) {
        const WXNSmrPtr<WXNQL_Symbol>& symbol = it.value();
        if (symbol.IsNull() || symbol->getType() != WXNQL_SYMBOLTYPE_TABLE_NAME)
            continue;
        if (symbol->isAlias())
            aliases.insert(it.key());
        else
            classes.insert(it.key());
    }
}

WXNString WXNQL_Query::_findClass(const WXNString& prop, UpdateContext& context)
{
    // Without a provider manager (outside the server) no class definition
    // is known, so no class defines the property.
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    WXNSmrPtr<IWexaRepository> repository;
    if (manager != nullptr)
        repository = manager->getRepository();
    WXNString found;
    bool isFound = false;
    for (const WXNString& className : context.classes) {
        WXNSmrPtr<IWexaClass> definition;
        if (!repository.IsNull())
            definition = repository->getClass(context.nameSpace, className);
        if (definition.IsNull() || definition->findPropertyDef(prop, true) == nullptr)
            continue;
        if (isFound)
            throw WXNQL_ParseException(12, "property '" + prop + "' found in more than one class", 0);
        found = className;
        isFound = true;
    }
    if (!isFound)
        throw WXNQL_ParseException(12, "property '" + prop + "' not found in any class", 0);
    return found;
}

void WXNQL_Query::_findSelectClasses(WXNQL_SelectList& selectList, WXNQL_ProjectionMap& projMap,
                                     UpdateContext& context)
{
    WXNQL_SelectList::EntryList entries = selectList.getSelectedEntries();
    WXNSmrPtr<WXNQL_ClassInfo> unqualified;
    if (projMap->find(WXNString(), unqualified) && !unqualified.IsNull()) {
        // A copy: the loop below may add to lists of the same map.
        WXNValSlist<WXNString> names(*unqualified->getPropertyList());
        WXNValSlistIterator<WXNString> nameIt(names);
        while (nameIt()) {
            const WXNString name = nameIt.key();
            WXNString className = name;
            const bool isClass = context.classes.count(name) != 0 || context.aliases.count(name) != 0;
            if (!isClass) {
                className = _findClass(name, context);
                WXNSmrPtr<WXNQL_ClassInfo> info;
                if (!projMap->find(className, info) || info.IsNull()) {
                    info = new WXNQL_ClassInfo(className, WXNSmrPtr<WXNValSlist<WXNString> >(), false);
                    projMap->insert(className, info);
                }
                if (!info->getPropertyList()->contains(name))
                    info->addProperty(name);
            }
            if (entries.IsNull())
                continue;
            WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entryIt(*entries);
            while (entryIt()) {
                const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entryIt.key();
                if (entry.IsNull() || entry->getClassName().length() != 0 ||
                    !(entry->getPropertyName() == name))
                    continue;
                entry->setClassName(className);
                if (isClass)
                    entry->setPropertyName(WXNString());
                setFirstEmptyName(entry->getClassNameList(), className);
            }
        }
    }
    projMap->remove(WXNString());

    if (entries.IsNull())
        return;
    try {
        WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entryIt(*entries);
        while (entryIt()) {
            const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entryIt.key();
            if (entry.IsNull())
                continue;
            WXNSmrPtr<WXNQL_Evaluatable> expression = entry->getExpression();
            if (!expression.IsNull())
                _updateExpression(dynamic_cast<const WXNQL_Comparison&>(*expression), context);
        }
    } catch (const std::bad_cast& e) {
        throw WXNQL_Exception(
            WXNQL_Exception::WXNQL_INTERNAL_ERROR,
            WXNString("Unexpected std::bad_cast exception while updating SELECT classes: ") + e.what());
    }
}

void WXNQL_Query::_verifySymbolsAndUpdateSymbolTable(WXNQL_SymbolTable& symbolTable,
                                                     WXNQL_ProjectionMap& projMap)
{
    WXNValMapIterator<WXNString, WXNSmrPtr<WXNQL_ClassInfo> > it(*projMap);
    while (it()) {
        WXNSmrPtr<WXNQL_ClassInfo> info = it.value();
        if (info.IsNull())
            continue;
        const WXNString className = info->getClassName();
        WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(className);
        if (symbol.IsNull())
            throw WXNQL_Exception(WXNQL_Exception::WXNQL_UNDEFINED_SYMBOL,
                                  "Invalid symbol specified in the select clause -'" + className + "'");
        symbol->setClassInfo(info);
    }
}

void WXNQL_Query::_findWhereClasses(WXNQL_WhereClause& whereClause, UpdateContext& context)
{
    const WXNSmrPtr<WXNQL_Evaluatable>& expression = whereClause.getExpression();
    if (expression.IsNull())
        return;
    try {
        _updateExpression(dynamic_cast<const WXNQL_Expression&>(*expression), context);
    } catch (const std::bad_cast& e) {
        throw WXNQL_Exception(
            WXNQL_Exception::WXNQL_INTERNAL_ERROR,
            WXNString("Unexpected std::bad_cast exception while updating WHERE classes: ") + e.what());
    }
}

void WXNQL_Query::_updateExpression(const WXNQL_Expression& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> term = node.getExpressionTerm();
    if (!term.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_ExpressionTerm&>(*term), context);
    WXNSmrPtr<WXNQL_Evaluatable> rest = node.getExpression();
    if (!rest.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Expression&>(*rest), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_ExpressionTerm& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> factor = node.getExpressionFactor();
    if (!factor.IsNull()) {
        const WXNQL_ExpressionFactor* expressionFactor =
            dynamic_cast<const WXNQL_ExpressionFactor*>(factor.Get());
        if (expressionFactor != nullptr)
            _updateExpression(*expressionFactor, context);
        else
            _updateExpression(dynamic_cast<const WXNQL_Association&>(*factor), context);
    }
    WXNSmrPtr<WXNQL_Evaluatable> rest = node.getExpressionTerm();
    if (!rest.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_ExpressionTerm&>(*rest), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_ExpressionFactor& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> comparison = node.getComparison();
    if (!comparison.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Comparison&>(*comparison), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_Comparison& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> left = node.getLHSArithmeticExpression();
    if (!left.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Arithmetic&>(*left), context);
    WXNSmrPtr<WXNQL_Evaluatable> right = node.getRHSArithmeticExpression();
    if (!right.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Arithmetic&>(*right), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_Arithmetic& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> term = node.getTerm();
    if (!term.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Term&>(*term), context);
    WXNSmrPtr<WXNQL_Evaluatable> rest = node.getArithmetic();
    if (!rest.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Arithmetic&>(*rest), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_Term& node, UpdateContext& context)
{
    const WXNSmrPtr<WXNQL_Evaluatable>& factor = node.getFactor();
    if (!factor.IsNull())
        _updateExpression(dynamic_cast<WXNQL_Factor&>(*factor), context);
    const WXNSmrPtr<WXNQL_Evaluatable>& rest = node.getTerm();
    if (!rest.IsNull())
        _updateExpression(dynamic_cast<const WXNQL_Term&>(*rest), context);
}

void WXNQL_Query::_updateExpression(const WXNQL_Function& node, UpdateContext& context)
{
    const WXNQL_Function::ParameterList& parameters = node.getParameters();
    if (parameters.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_Evaluatable> > it(*parameters);
    while (it()) {
        if (!it.key().IsNull())
            _updateExpression(dynamic_cast<const WXNQL_Expression&>(*it.key()), context);
    }
}

void WXNQL_Query::_updateExpression(const WXNQL_Association&, UpdateContext&) {}

void WXNQL_Query::_updateExpression(WXNQL_Factor& node, UpdateContext& context)
{
    WXNSmrPtr<WXNQL_Evaluatable> wrapped = node.getEvaluatable();
    if (!wrapped.IsNull()) {
        // A parenthesised condition may hold any level of the tree.
        WXNQL_Evaluatable* inner = wrapped.Get();
        if (WXNQL_Function* function = dynamic_cast<WXNQL_Function*>(inner))
            return _updateExpression(*function, context);
        if (WXNQL_Factor* factor = dynamic_cast<WXNQL_Factor*>(inner))
            return _updateExpression(*factor, context);
        if (WXNQL_Comparison* comparison = dynamic_cast<WXNQL_Comparison*>(inner))
            return _updateExpression(*comparison, context);
        if (WXNQL_Expression* expression = dynamic_cast<WXNQL_Expression*>(inner))
            return _updateExpression(*expression, context);
        if (WXNQL_ExpressionTerm* expressionTerm = dynamic_cast<WXNQL_ExpressionTerm*>(inner))
            return _updateExpression(*expressionTerm, context);
        if (WXNQL_ExpressionFactor* expressionFactor = dynamic_cast<WXNQL_ExpressionFactor*>(inner))
            return _updateExpression(*expressionFactor, context);
        if (WXNQL_Arithmetic* arithmetic = dynamic_cast<WXNQL_Arithmetic*>(inner))
            return _updateExpression(*arithmetic, context);
        if (WXNQL_Term* term = dynamic_cast<WXNQL_Term*>(inner))
            return _updateExpression(*term, context);
    }
    WXNSmrPtr<WXNString> property = node.getPropertyName();
    if (property.IsNull())
        return;
    WXNSmrPtr<WXNString> written = node.getClassName();
    const bool qualified = !written.IsNull() && written->length() != 0;
    if (!qualified &&
        (context.classes.count(*property) != 0 || context.aliases.count(*property) != 0)) {
        // A bare name of a FROM class or alias is the whole class; a
        // qualified v.Disk stays a property even when a class is named Disk.
        node.setClassName(property);
        node.setPropertyName(WXNSmrPtr<WXNString>());
        return;
    }
    WXNString found;
    WXNSmrPtr<WXNString> chain = node.getChain();
    if (!chain.IsNull() && chain->length() == 0) {
        found = _findClass(*property, context);
        *chain = found;
    }
    WXNSmrPtr<WXNString> className = node.getClassName();
    if (!className.IsNull() && className->length() == 0) {
        if (found.length() == 0)
            found = _findClass(*property, context);
        *className = found;
    }
    if (found.length() == 0 || !context.symbolTable.isSymbolTableUpdated())
        return;
    WXNSmrPtr<WXNQL_Symbol> symbol = context.symbolTable.lookup(found);
    if (symbol.IsNull())
        return;
    if (symbol->getClassInfo().IsNull()) {
        WXNSmrPtr<WXNQL_ClassInfo> info(
            new WXNQL_ClassInfo(found, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
        symbol->setClassInfo(info);
    }
    WXNSmrPtr<WXNValSlist<WXNString> > properties = symbol->getClassInfo()->getPropertyList();
    if (!properties->contains(*property))
        symbol->getClassInfo()->addProperty(*property);
}
