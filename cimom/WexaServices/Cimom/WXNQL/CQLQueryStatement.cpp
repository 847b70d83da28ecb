#include "CQLQueryStatement.h"

#include <cstdlib>

#include "CQLQueryValidator.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "WXNLog.h"
#include "WXNQL_Arithmetic.h"
#include "WXNQL_Association.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionFactor.h"
#include "WXNQL_ExpressionTerm.h"
#include "WXNQL_Factor.h"
#include "WXNQL_Helper.h"
#include "WXNQL_FromClause.h"
#include "WXNQL_FromSpecifier.h"
#include "WXNQL_Function.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_Query.h"
#include "WXNQL_SelectList.h"
#include "WXNQL_SelectedEntry.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_Term.h"
#include "WXNQL_WhereClause.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const kNotValidated = "query is not validated ";
const char* const kInternalError = "CQL internal error";
const char* const kNullParameter = "Invalid or NULL param encountered";

// A comparison rule met a form it has no rule for.
struct ComparisonError {};

// Class resolution while parsing reads the class definitions the provider
// manager holds; a filter query gathers no instances.
class RepositoryClasses : public WXNQL_InstanceSource {
public:
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override
    {
        try {
            WexaProviderPluginManager* manager =
                WexaProviderPluginManager::getWexaProviderPluginManager();
            if (manager == nullptr || manager->getRepository().IsNull())
                return WXNSmrPtr<IWexaClass>();
            return manager->getRepository()->getClass(nameSpace, className);
        } catch (...) {
            return WXNSmrPtr<IWexaClass>();
        }
    }
    InstanceList enumerateInstances(const WXNString&, const WXNString&, const PropertyList&,
                                    const WXNString&, const WXNString&) override
    {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                              "A filter query gathers no instances");
    }
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNString&, const WXNString&, const PropertyList&) override
    {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                              "A filter query gathers no instances");
    }
    WXNSmrPtr<IWexaObject> getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                                       const PropertyList&) override
    {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                              "A filter query gathers no instances");
    }
};

// A log that cannot be written must not change the result.
void logValidate(const char* who, const WXNString& text)
{
    try {
        WXNLog::log(who, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

template <class T>
T* nodeAs(const WXNSmrPtr<WXNQL_Evaluatable>& node)
{
    return dynamic_cast<T*>(node.Get());
}

WXNQL_Query* queryOf(const WXNSmrPtr<WXNQL_Executable>& query)
{
    return dynamic_cast<WXNQL_Query*>(query.Get());
}

WXNQL_SelectList* selectListOf(const WXNSmrPtr<WXNQL_Executable>& query)
{
    WXNQL_Query* q = queryOf(query);
    if (q == nullptr)
        return nullptr;
    return dynamic_cast<WXNQL_SelectList*>(q->getSelectList().Get());
}

// The FROM class an entry's class name stands for: the class itself, or
// the class an alias of the FROM clause names.
WXNString fromClassOf(const WXNSmrPtr<WXNQL_Executable>& query, const WXNString& name)
{
    WXNQL_Query* q = queryOf(query);
    WXNQL_FromClause* from =
        q == nullptr ? nullptr : dynamic_cast<WXNQL_FromClause*>(q->getFromClause().Get());
    if (from == nullptr || from->getFromSpecifierList().IsNull())
        return name;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_FromSpecifier> > it(*from->getFromSpecifierList());
    while (++it) {
        if (!it.key().IsNull() && !it.key()->getAlias().isNull() &&
            it.key()->getAlias().equalsIgnoreCase(name))
            return it.key()->getTableName();
    }
    return name;
}

WXNString typeName(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaType> type = value->getType();
    return type.IsNull() ? WXNString() : type->getName();
}

bool isArrayValue(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return false;
    WXNSmrPtr<IWexaType> type = value->getType();
    return !type.IsNull() && type->isArray();
}

bool isNumericName(const WXNString& name)
{
    static const char* const names[] = {"uint8",  "sint8",  "uint16", "sint16", "uint32",
                                        "sint32", "uint64", "sint64", "real32", "real64"};
    for (const char* n : names) {
        if (name.equalsIgnoreCase(n))
            return true;
    }
    return false;
}

bool isIntegerName(const WXNString& name)
{
    return isNumericName(name) && !name.equalsIgnoreCase("real32") &&
           !name.equalsIgnoreCase("real64");
}

WXNSmrPtr<IWexaValue> booleanValue(bool value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::boolean));
}

bool isNamed(const WXNSmrPtr<WXNString>& name, const char* text)
{
    return !name.IsNull() && name->equalsIgnoreCase(text);
}

bool isEmbeddedRoot(const WXNSmrPtr<WXNString>& name)
{
    return isNamed(name, "SourceInstance") || isNamed(name, "PreviousInstance");
}

// The type an operand has when it is a plain property of the instance, as
// the class defines it; empty when that is not known before matching.
WXNString definedType(const WXNSmrPtr<WXNQL_Evaluatable>& operand, const WXNString& nameSpace)
{
    WXNQL_Arithmetic* arithmetic = nodeAs<WXNQL_Arithmetic>(operand);
    if (arithmetic == nullptr || arithmetic->getOperator() != WXNQL_OperatorNONE)
        return WXNString();
    WXNQL_Term* term = nodeAs<WXNQL_Term>(arithmetic->getTerm());
    if (term == nullptr || term->getOperator() != WXNQL_OperatorNONE)
        return WXNString();
    WXNQL_Factor* factor = nodeAs<WXNQL_Factor>(term->getFactor());
    if (factor == nullptr || !factor->getEvaluatable().IsNull() ||
        !factor->getLiteral().IsNull() || !factor->getChain().IsNull() ||
        factor->getClassName().IsNull() || factor->getPropertyName().IsNull() ||
        factor->getArrayIndexList() != -1)
        return WXNString();
    const WXNString& className = *factor->getClassName();
    const WXNString& propertyName = *factor->getPropertyName();
    if (isEmbeddedRoot(factor->getClassName()) || isEmbeddedRoot(factor->getPropertyName()) ||
        propertyName.equalsIgnoreCase("AlertingManagedElement"))
        return WXNString();
    try {
        WexaProviderPluginManager* manager =
            WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr || manager->getRepository().IsNull())
            return WXNString();
        WXNSmrPtr<IWexaClass> cimClass = manager->getRepository()->getClass(nameSpace, className);
        const qumo::IPropertyDef* definition =
            cimClass.IsNull() ? nullptr : cimClass->findPropertyDef(propertyName, true);
        if (definition == nullptr || definition->getType().isArray())
            return WXNString();
        return definition->getType().getName();
    } catch (...) {
        return WXNString();
    }
}

bool isParenthesised(const WXNSmrPtr<WXNQL_Evaluatable>& operand)
{
    WXNQL_Arithmetic* arithmetic = nodeAs<WXNQL_Arithmetic>(operand);
    WXNQL_Term* term = arithmetic == nullptr ? nullptr : nodeAs<WXNQL_Term>(arithmetic->getTerm());
    WXNQL_Factor* factor = term == nullptr ? nullptr : nodeAs<WXNQL_Factor>(term->getFactor());
    return factor != nullptr && factor->getOperator() == WXNQL_OperatorNONE &&
           !factor->getEvaluatable().IsNull();
}

// The forms the matcher cannot evaluate on one instance, so that a query
// holding one would never match: functions, joins and associations; a
// condition without an operator on a property the class does not type
// boolean; LIKE on a property the class does not type string.
bool isMatchable(const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNString& nameSpace)
{
    if (node.IsNull())
        return true;
    if (WXNQL_Expression* n = nodeAs<WXNQL_Expression>(node))
        return isMatchable(n->getExpressionTerm(), nameSpace) &&
               isMatchable(n->getExpression(), nameSpace);
    if (WXNQL_ExpressionTerm* n = nodeAs<WXNQL_ExpressionTerm>(node))
        return isMatchable(n->getExpressionFactor(), nameSpace) &&
               isMatchable(n->getExpressionTerm(), nameSpace);
    if (WXNQL_ExpressionFactor* n = nodeAs<WXNQL_ExpressionFactor>(node))
        return isMatchable(n->getComparison(), nameSpace);
    if (WXNQL_Comparison* n = nodeAs<WXNQL_Comparison>(node)) {
        switch (n->getOperator()) {
        case WXNQL_OperatorLEFTJOIN:
        case WXNQL_OperatorRIGHTJOIN:
        case WXNQL_OperatorFULLOUTERJOIN:
        case WXNQL_OperatorTILDA:
            return false;
        case WXNQL_OperatorNONE: {
            if (isParenthesised(n->getLHSArithmeticExpression()))
                break;
            const WXNString type = definedType(n->getLHSArithmeticExpression(), nameSpace);
            if (!type.isNull() && !type.equalsIgnoreCase("boolean"))
                return false;
            break;
        }
        case WXNQL_OperatorLIKE: {
            const WXNString left = definedType(n->getLHSArithmeticExpression(), nameSpace);
            const WXNString right = definedType(n->getRHSArithmeticExpression(), nameSpace);
            if ((!left.isNull() && !left.equalsIgnoreCase("string")) ||
                (!right.isNull() && !right.equalsIgnoreCase("string")))
                return false;
            break;
        }
        default:
            break;
        }
        return isMatchable(n->getLHSArithmeticExpression(), nameSpace) &&
               isMatchable(n->getRHSArithmeticExpression(), nameSpace);
    }
    if (WXNQL_Arithmetic* n = nodeAs<WXNQL_Arithmetic>(node))
        return isMatchable(n->getTerm(), nameSpace) && isMatchable(n->getArithmetic(), nameSpace);
    if (WXNQL_Term* n = nodeAs<WXNQL_Term>(node))
        return isMatchable(n->getFactor(), nameSpace) && isMatchable(n->getTerm(), nameSpace);
    if (WXNQL_Factor* n = nodeAs<WXNQL_Factor>(node)) {
        if (n->getOperator() == WXNQL_OperatorQUERYFUNCTION)
            return false;
        return isMatchable(n->getEvaluatable(), nameSpace);
    }
    return false;
}

}  // namespace

CQLQueryStatement::CQLQueryStatement(const WXNString& queryLang, const WXNString& queryString,
                                     const WXNString& indicationNamespace,
                                     const WXNString& sourceNamespace)
    : _queryLang(queryLang), _queryString(queryString), _indicationNamespace(indicationNamespace),
      _sourceNamespace(sourceNamespace), _query(nullptr), queryValidateStatus(QUERY_INVALID_QUERY),
      queryParsed(false)
{
}

CQLQueryStatement::~CQLQueryStatement() {}

WXNString CQLQueryStatement::getQueryLanguage() const
{
    return _queryLang;
}

WXNString CQLQueryStatement::getQuery() const
{
    return _queryString;
}

// Without a source namespace the statement reads the indication namespace,
// for matching as for parsing.
const WXNString& CQLQueryStatement::_sourceNamespaceOrDefault() const
{
    return _sourceNamespace.isNull() ? _indicationNamespace : _sourceNamespace;
}

void CQLQueryStatement::_checkState(const char* where) const
{
    if (!queryParsed)
        throw CQLQueryException(where, kNotValidated, CQL_QUERY_VALIDATE_METHOD_NOT_CALLED);
    if (queryValidateStatus != QUERY_VALIDATE_SUCCESS)
        throw CQLQueryException(where, kNotValidated, CQL_QUERY_VALIDATE_ERROR);
}

QUERY_VALIDATE CQLQueryStatement::validate()
{
    if (queryParsed)
        return queryValidateStatus;
    try {
        WXNQL_SymbolTable symbolTable(nullptr);
        RepositoryClasses classes;
        symbolTable.setInstanceSource(&classes);
        WXNQL_Lexer lexer(_queryString, false);

        if (!_queryLang.equalsIgnoreCase("CQL") && !_queryLang.equalsIgnoreCase("DMTF:CQL") &&
            !_queryLang.equalsIgnoreCase("WQL")) {
            queryValidateStatus = QUERY_UNSUPPORTED_LANGUAGE;
            logValidate("CQLQUERYSTATEMENT::validate()", "Unsupported Query Language");
            return queryValidateStatus;
        }

        const WXNString& parseNamespace = _sourceNamespaceOrDefault();
        _query = WXNQL_Query::parse(symbolTable, lexer, false, WXNString::emptyString(),
                                    WXNString::emptyString(), parseNamespace);
        queryParsed = true;
        // The parsed statement no longer needs the source on the stack.
        symbolTable.setInstanceSource(nullptr);

        if (_query.IsNull()) {
            queryValidateStatus = QUERY_INVALID_QUERY;
            logValidate("CQLQUERYSTATEMENT::validate()", "Invalid Query");
        } else if (validateSchema() != CQL_QUERY_SUCCESS) {
            queryValidateStatus = QUERY_INVALID_QUERY;
            logValidate("CQLQUERYSTATEMENT::validate()", "Invalid Schema");
        } else {
            queryValidateStatus = QUERY_VALIDATE_SUCCESS;
        }
        return queryValidateStatus;
    } catch (const WexaBaseException& e) {
        queryParsed = true;
        logValidate("CQLQUERYSTATEMENT::validate", e.getMessage());
        queryValidateStatus = QUERY_INVALID_QUERY;
        return queryValidateStatus;
    }
}

CQLQueryExceptionCode CQLQueryStatement::validateSchema() const
{
    WXNQL_SelectList* selectList = selectListOf(_query);
    if (selectList == nullptr || selectList->getSelectedEntries().IsNull())
        return CQL_QUERY_INTERNAL_ERROR;
    try {
        ClassList classList(new WXNValSlist<WXNSmrPtr<IWexaInstanceName> >());
        CQLQueryExceptionCode code = buildClassList(classList);
        if (classList->isEmpty())
            return CQL_QUERY_INTERNAL_ERROR;
        if (code != CQL_QUERY_SUCCESS)
            return code;

        // A condition the matcher cannot evaluate would never match.
        WXNQL_WhereClause* where =
            dynamic_cast<WXNQL_WhereClause*>(queryOf(_query)->getWhereClause().Get());
        if (where != nullptr && !isMatchable(where->getExpression(), _indicationNamespace))
            return CQL_QUERY_INTERNAL_ERROR;

        WXNQL_SelectList::EntryList entries = selectList->getSelectedEntries();
        WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > it(*entries);
        while (++it) {
            const WXNSmrPtr<WXNQL_SelectedEntry>& entry = it.key();
            if (entry.IsNull())
                continue;
            if (entries->entries() == 1 && entry->isSelectAll())
                return CQL_QUERY_SUCCESS;
            if (entry->getClassName().isNull())
                return CQL_QUERY_INTERNAL_ERROR;
            const WXNString className = fromClassOf(_query, entry->getClassName());
            bool found = false;
            WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > paths(*classList);
            while (!found && ++paths) {
                found = !paths.key().IsNull() &&
                        paths.key()->getClassname().equalsIgnoreCase(className);
            }
            if (!found)
                return CQL_QUERY_INTERNAL_ERROR;
            if (entry->getPropertyName().isNull() ||
                !CQLQueryValidator::findProperty(_indicationNamespace, className,
                                                 entry->getPropertyName(), true))
                return CQL_QUERY_INTERNAL_ERROR;
        }
        return CQL_QUERY_SUCCESS;
    } catch (...) {
        return CQL_QUERY_INTERNAL_ERROR;
    }
}

CQLQueryExceptionCode CQLQueryStatement::buildClassList(ClassList& classList) const
{
    WXNQL_Query* query = queryOf(_query);
    if (query == nullptr)
        return CQL_QUERY_INTERNAL_ERROR;
    WXNQL_FromClause* from = dynamic_cast<WXNQL_FromClause*>(query->getFromClause().Get());
    if (from == nullptr || from->getFromSpecifierList().IsNull())
        return CQL_QUERY_INTERNAL_ERROR;
    try {
        WXNValSlistIterator<WXNSmrPtr<WXNQL_FromSpecifier> > it(*from->getFromSpecifierList());
        while (++it) {
            if (it.key().IsNull())
                continue;
            const WXNString& name = it.key()->getTableName();
            if (name.isNull())
                continue;
            if (!CQLQueryValidator::findClass(_indicationNamespace, name))
                return CQL_QUERY_INTERNAL_ERROR;
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
                new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
            WXNSmrPtr<IWexaNameSpacePath> nameSpace(
                new CWexaNameSpacePath(WXNString(), _indicationNamespace));
            classList->append(
                WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(name, keys, nameSpace)));
        }
        return CQL_QUERY_SUCCESS;
    } catch (...) {
        return CQL_QUERY_INTERNAL_ERROR;
    }
}

IQueryStatement::ClassList CQLQueryStatement::getClassList() const
{
    _checkState("CQLQUERYSTATEMENT::getClassList");
    ClassList classList(new WXNValSlist<WXNSmrPtr<IWexaInstanceName> >());
    if (buildClassList(classList) != CQL_QUERY_SUCCESS)
        throw CQLQueryException("CQLQUERYSTATEMENT::getClassList", kInternalError,
                                CQL_QUERY_INTERNAL_ERROR);
    return classList;
}

CQLQueryExceptionCode CQLQueryStatement::buildSelectPropertyList(
    PropertyList& propertyList, const WXNSmrPtr<IWexaInstanceName>& classPath) const
{
    if (classPath.IsNull())
        return CQL_QUERY_INVALID_OR_NULL_PARM_ERROR;
    const WXNString className = classPath->getClassname();
    WXNQL_SelectList* selectList = selectListOf(_query);
    if (selectList == nullptr || selectList->getSelectedEntries().IsNull())
        return CQL_QUERY_INTERNAL_ERROR;
    try {
        WXNQL_SelectList::EntryList entries = selectList->getSelectedEntries();
        WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > it(*entries);
        while (++it) {
            const WXNSmrPtr<WXNQL_SelectedEntry>& entry = it.key();
            if (entry.IsNull())
                continue;
            if (entries->entries() == 1 && entry->isSelectAll())
                return CQL_QUERY_SUCCESS;
            if (entry->getClassName().isNull())
                return CQL_QUERY_INTERNAL_ERROR;
            const WXNString entryClass = fromClassOf(_query, entry->getClassName());
            if (!entryClass.equalsIgnoreCase(className))
                continue;
            if (entry->getPropertyName().isNull() ||
                !CQLQueryValidator::findProperty(_indicationNamespace, entryClass,
                                                 entry->getPropertyName(), true))
                return CQL_QUERY_INTERNAL_ERROR;
            propertyList->append(entry->getPropertyName());
        }
        return CQL_QUERY_SUCCESS;
    } catch (...) {
        return CQL_QUERY_INTERNAL_ERROR;
    }
}

IQueryStatement::PropertyList CQLQueryStatement::getSelectPropertyList(
    const WXNSmrPtr<IWexaInstanceName>& classPath) const
{
    _checkState("CQLQUERYSTATEMENT::getSelectPropertyList");
    PropertyList list(new WXNValSlist<WXNString>());
    switch (buildSelectPropertyList(list, classPath)) {
    case CQL_QUERY_SUCCESS:
        return list->isEmpty() ? PropertyList() : list;
    case CQL_QUERY_INVALID_OR_NULL_PARM_ERROR:
        throw CQLQueryException("CQLQUERYSTATEMENT::getSelectPropertyList", kNullParameter,
                                CQL_QUERY_INVALID_OR_NULL_PARM_ERROR);
    default:
        throw CQLQueryException("CQLQUERYSTATEMENT::getSelectPropertyList", kInternalError,
                                CQL_QUERY_INTERNAL_ERROR);
    }
}

IQueryStatement::PropertyList CQLQueryStatement::getPropertyList(
    const WXNSmrPtr<IWexaInstanceName>&) const
{
    _checkState("CQLQUERYSTATEMENT::getPropertyList");
    return PropertyList();
}

IQueryStatement::PropertyList CQLQueryStatement::getWherePropertyList(
    const WXNSmrPtr<IWexaInstanceName>&) const
{
    _checkState("CQLQUERYSTATEMENT::getWherePropertyList");
    return PropertyList();
}

// ---- instance matching -----------------------------------------------

bool CQLQueryStatement::isMatch(const WXNSmrPtr<IWexaObject>& instance,
                                const WXNString& originNamespace) const
{
    _checkState("CQLQUERYSTATEMENT::isMatch");
    if (instance.IsNull())
        throw CQLQueryException("CQLQUERYSTATEMENT::isMatch", kNullParameter,
                                CQL_QUERY_INVALID_OR_NULL_PARM_ERROR);
    bool matched = false;
    switch (doMatch(matched, instance, originNamespace)) {
    case CQL_QUERY_SUCCESS:
        return true;
    case CQL_QUERY_ISMATCH_FAILURE:
        return false;
    default:
        throw CQLQueryException("CQLQUERYSTATEMENT::isMatch", kInternalError,
                                CQL_QUERY_INTERNAL_ERROR);
    }
}

CQLQueryExceptionCode CQLQueryStatement::doMatch(bool& matched,
                                                 const WXNSmrPtr<IWexaObject>& instance,
                                                 const WXNString& originNamespace) const
{
    matched = false;
    try {
        if (originNamespace.isNull())
            return CQL_QUERY_INTERNAL_ERROR;
        if (!originNamespace.equalsIgnoreCase(_sourceNamespaceOrDefault()))
            return CQL_QUERY_ISMATCH_FAILURE;
        if (!isMatchFromClause(instance))
            return CQL_QUERY_ISMATCH_FAILURE;
        matched = isMatchWhereClause(instance);
        return matched ? CQL_QUERY_SUCCESS : CQL_QUERY_ISMATCH_FAILURE;
    } catch (...) {
        return CQL_QUERY_INTERNAL_ERROR;
    }
}

bool CQLQueryStatement::isMatchFromClause(const WXNSmrPtr<IWexaObject>& instance) const
{
    const WXNString className = instance->getClassName();
    if (className.isNull())
        return false;
    ClassList classList;
    try {
        classList = getClassList();
    } catch (...) {
        return false;
    }
    if (classList.IsNull())
        return false;
    WXNValSlistIterator<WXNSmrPtr<IWexaInstanceName> > it(*classList);
    while (++it) {
        if (it.key().IsNull())
            return false;
        if (CQLQueryValidator::isSubClass(_indicationNamespace, className,
                                          it.key()->getClassname()))
            return true;
    }
    return false;
}

bool CQLQueryStatement::isMatchWhereClause(const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Query* query = queryOf(_query);
        if (query == nullptr)
            return false;
        WXNSmrPtr<WXNQL_Executable> whereNode = query->getWhereClause();
        if (whereNode.IsNull())
            return true;
        WXNQL_WhereClause* where = dynamic_cast<WXNQL_WhereClause*>(whereNode.Get());
        if (where == nullptr)
            return false;
        return isMatchExpression(where->getExpression(), instance) == TruthTrue;
    } catch (...) {
        return false;
    }
}

// OR, AND and NOT follow three-valued logic: a comparison that cannot be
// decided (a missing value, a failed rule) is unknown, and only a condition
// that is true matches, so NOT never turns a failure into a match.
CQLQueryStatement::Truth CQLQueryStatement::isMatchExpression(
    const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Expression* expression = nodeAs<WXNQL_Expression>(node);
        if (expression == nullptr)
            return TruthUnknown;
        Truth first = isMatchExpressionTerm(expression->getExpressionTerm(), instance);
        if (expression->getOperator() == WXNQL_OperatorNONE)
            return first;
        if (expression->getOperator() != WXNQL_OperatorOR)
            return TruthUnknown;
        if (first == TruthTrue)
            return TruthTrue;
        Truth rest = isMatchExpression(expression->getExpression(), instance);
        if (rest == TruthTrue)
            return TruthTrue;
        return (first == TruthFalse && rest == TruthFalse) ? TruthFalse : TruthUnknown;
    } catch (...) {
        return TruthUnknown;
    }
}

CQLQueryStatement::Truth CQLQueryStatement::isMatchExpressionTerm(
    const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_ExpressionTerm* term = nodeAs<WXNQL_ExpressionTerm>(node);
        if (term == nullptr)
            return TruthUnknown;
        Truth first = isMatchExpressionFactor(term->getExpressionFactor(), instance);
        if (term->getOperator() == WXNQL_OperatorNONE)
            return first;
        if (term->getOperator() != WXNQL_OperatorAND)
            return TruthUnknown;
        if (first == TruthFalse)
            return TruthFalse;
        Truth rest = isMatchExpressionTerm(term->getExpressionTerm(), instance);
        if (rest == TruthFalse)
            return TruthFalse;
        return (first == TruthTrue && rest == TruthTrue) ? TruthTrue : TruthUnknown;
    } catch (...) {
        return TruthUnknown;
    }
}

CQLQueryStatement::Truth CQLQueryStatement::isMatchExpressionFactor(
    const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_ExpressionFactor* factor = nodeAs<WXNQL_ExpressionFactor>(node);
        if (factor == nullptr)
            return TruthUnknown;
        Truth truth = isMatchComparison(factor->getComparison(), instance);
        if (factor->getOperator() == WXNQL_OperatorNONE)
            return truth;
        if (factor->getOperator() != WXNQL_OperatorNOT)
            return TruthUnknown;
        if (truth == TruthUnknown)
            return TruthUnknown;
        return truth == TruthTrue ? TruthFalse : TruthTrue;
    } catch (...) {
        return TruthUnknown;
    }
}

CQLQueryStatement::Truth CQLQueryStatement::isMatchComparison(
    const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Comparison* comparison = nodeAs<WXNQL_Comparison>(node);
        if (comparison == nullptr)
            return TruthUnknown;
        const WXNQL_Operator op = comparison->getOperator();
        const ArrayMode mode = comparison->isArrayComp();
        switch (op) {
        case WXNQL_OperatorNONE: {
            // A bare operand: a boolean property, or a parenthesised condition.
            WXNSmrPtr<IWexaValue> value =
                doMatchArithmetic(comparison->getLHSArithmeticExpression(), instance);
            if (value.IsNull() || !typeName(value).equalsIgnoreCase("boolean"))
                return TruthUnknown;
            return value->getAsBool() ? TruthTrue : TruthFalse;
        }
        case WXNQL_OperatorISNULL:
        case WXNQL_OperatorISNOTNULL: {
            WXNSmrPtr<IWexaValue> value =
                doMatchArithmetic(comparison->getLHSArithmeticExpression(), instance);
            const bool isNull = value.IsNull();
            return isNull == (op == WXNQL_OperatorISNULL) ? TruthTrue : TruthFalse;
        }
        case WXNQL_OperatorEQUAL:
        case WXNQL_OperatorNOTEQUAL:
        case WXNQL_OperatorLESS:
        case WXNQL_OperatorGREATER:
        case WXNQL_OperatorLESSEQUAL:
        case WXNQL_OperatorGREATEREQUAL:
        case WXNQL_OperatorISA:
        case WXNQL_OperatorLIKE:
            break;
        default:
            return TruthUnknown;
        }

        WXNSmrPtr<IWexaValue> right =
            doMatchArithmetic(comparison->getRHSArithmeticExpression(), instance);
        WXNSmrPtr<IWexaValue> left =
            doMatchArithmetic(comparison->getLHSArithmeticExpression(), instance);
        if (left.IsNull() || right.IsNull())
            return TruthUnknown;
        bool result;
        switch (op) {
        case WXNQL_OperatorEQUAL:
        case WXNQL_OperatorNOTEQUAL:
            result = doComparisonOpEqualsNotEquals(left, right, op, mode);
            break;
        case WXNQL_OperatorISA:
            result = isMatchISA(left, right, instance);
            break;
        case WXNQL_OperatorLIKE: {
            // The right text occurs in the left one, ignoring case, as the
            // query's row evaluation has it.
            if (!typeName(left).equalsIgnoreCase("string") ||
                !typeName(right).equalsIgnoreCase("string"))
                return TruthUnknown;
            WXNString text = WXNString::toUpperCase(left->getAsString());
            WXNString part = WXNString::toUpperCase(right->getAsString());
            result = part.isNull() || text.contains(part);
            break;
        }
        default:
            result = doComparisonOpGreaterLess(left, right, op, mode);
            break;
        }
        return result ? TruthTrue : TruthFalse;
    } catch (...) {
        return TruthUnknown;
    }
}

bool CQLQueryStatement::isMatchISA(const WXNSmrPtr<IWexaValue>& left,
                                   const WXNSmrPtr<IWexaValue>& right,
                                   const WXNSmrPtr<IWexaObject>& instance) const
{
    if (!typeName(left).equalsIgnoreCase("string") || !typeName(right).equalsIgnoreCase("string"))
        return false;
    const WXNString propertyName = left->getAsString();
    const WXNString baseClass = right->getAsString();
    WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(propertyName, true);
    if (property.IsNull())
        return false;
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull())
        return false;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || type->isAtomic()) {
        if (!propertyName.equalsIgnoreCase("AlertingManagedElement"))
            return false;
        WXNSmrPtr<IWexaProperty> format =
            instance->getPropertyByName("AlertingElementFormat", true);
        if (format.IsNull() || format->getValue().IsNull() ||
            format->getValue()->getAsUInt16() != 2)
            return false;
        if (!typeName(value).equalsIgnoreCase("string"))
            return false;
        const WXNString path = value->getAsString();
        if (!path.beginsWith("//"))
            return false;
        const int colon = path.find(':');
        if (colon < 0)
            return false;
        const int dot = path.find(".", colon);
        if (dot < 0 || dot <= colon + 1)
            return false;
        const WXNString className = path.substr(colon + 1, dot - colon - 1);
        if (className.isNull())
            return false;
        return CQLQueryValidator::isSubClass(_sourceNamespaceOrDefault(), className, baseClass);
    }
    WXNSmrPtr<IWexaObject> object = value->getObject();
    return !object.IsNull() && !object->getClassName().isNull() &&
           CQLQueryValidator::isSubClass(_sourceNamespaceOrDefault(), object->getClassName(), baseClass);
}

namespace {

// Arithmetic on operand values: + on two numbers or two strings, -, * and
// / on two numbers; an integer division by zero, or any other pair, gives
// no value.
WXNSmrPtr<IWexaValue> combine(const WXNSmrPtr<IWexaValue>& left, const WXNSmrPtr<IWexaValue>& right,
                              WXNQL_Operator op)
{
    if (left.IsNull() || right.IsNull())
        return WXNSmrPtr<IWexaValue>();
    const WXNString leftType = typeName(left);
    const WXNString rightType = typeName(right);
    if (op == WXNQL_OperatorPLUS && leftType.equalsIgnoreCase("string") &&
        rightType.equalsIgnoreCase("string"))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(left->getAsString() + right->getAsString()));
    if (!isNumericName(leftType) || !isNumericName(rightType) || isArrayValue(left) ||
        isArrayValue(right))
        return WXNSmrPtr<IWexaValue>();
    // Mixed numeric types are read in the wider one, as the query's own
    // evaluation does.
    WXNSmrPtr<IWexaValue> a = left;
    WXNSmrPtr<IWexaValue> b = right;
    WXNQL_Helper::widen(a, b);
    switch (op) {
    case WXNQL_OperatorPLUS:
        return *a + *b;
    case WXNQL_OperatorMINUS:
        return *a - *b;
    case WXNQL_OperatorMUL:
        return *a * *b;
    case WXNQL_OperatorDIV:
        if (isIntegerName(leftType) && isIntegerName(rightType) && right->getAsInt64() == 0 &&
            right->getAsUInt64() == 0)
            return WXNSmrPtr<IWexaValue>();
        return *a / *b;
    default:
        return WXNSmrPtr<IWexaValue>();
    }
}

}  // namespace

// The chains are right-nested in the tree; they are folded from the left
// so that a - b - c is (a - b) - c.
WXNSmrPtr<IWexaValue> CQLQueryStatement::doMatchArithmetic(
    const WXNSmrPtr<WXNQL_Evaluatable>& node, const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Arithmetic* arithmetic = nodeAs<WXNQL_Arithmetic>(node);
        if (arithmetic == nullptr)
            return WXNSmrPtr<IWexaValue>();
        WXNSmrPtr<IWexaValue> value = doMatchTerm(arithmetic->getTerm(), instance);
        WXNQL_Operator op = arithmetic->getOperator();
        while (op != WXNQL_OperatorNONE) {
            if (op != WXNQL_OperatorPLUS && op != WXNQL_OperatorMINUS)
                return WXNSmrPtr<IWexaValue>();
            WXNQL_Arithmetic* rest = nodeAs<WXNQL_Arithmetic>(arithmetic->getArithmetic());
            if (rest == nullptr)
                return WXNSmrPtr<IWexaValue>();
            value = combine(value, doMatchTerm(rest->getTerm(), instance), op);
            if (value.IsNull())
                return value;
            arithmetic = rest;
            op = rest->getOperator();
        }
        return value;
    } catch (...) {
        return WXNSmrPtr<IWexaValue>();
    }
}

WXNSmrPtr<IWexaValue> CQLQueryStatement::doMatchTerm(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                                     const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Term* term = nodeAs<WXNQL_Term>(node);
        if (term == nullptr)
            return WXNSmrPtr<IWexaValue>();
        WXNSmrPtr<IWexaValue> value = doMatchFactor(term->getFactor(), instance);
        WXNQL_Operator op = term->getOperator();
        while (op != WXNQL_OperatorNONE) {
            if (op != WXNQL_OperatorMUL && op != WXNQL_OperatorDIV)
                return WXNSmrPtr<IWexaValue>();
            WXNQL_Term* rest = nodeAs<WXNQL_Term>(term->getTerm());
            if (rest == nullptr)
                return WXNSmrPtr<IWexaValue>();
            value = combine(value, doMatchFactor(rest->getFactor(), instance), op);
            if (value.IsNull())
                return value;
            term = rest;
            op = rest->getOperator();
        }
        return value;
    } catch (...) {
        return WXNSmrPtr<IWexaValue>();
    }
}

WXNSmrPtr<IWexaValue> CQLQueryStatement::doMatchFactor(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                                       const WXNSmrPtr<IWexaObject>& instance) const
{
    try {
        WXNQL_Factor* factor = nodeAs<WXNQL_Factor>(node);
        if (factor == nullptr)
            return WXNSmrPtr<IWexaValue>();
        WXNSmrPtr<WXNQL_Evaluatable> nested = factor->getEvaluatable();
        WXNSmrPtr<WXNString> chain = factor->getChain();
        WXNSmrPtr<WXNString> scope = factor->getPropertyScope();
        WXNSmrPtr<WXNString> className = factor->getClassName();
        WXNSmrPtr<WXNString> propertyName = factor->getPropertyName();
        WXNSmrPtr<IWexaValue> literal = factor->getLiteral();
        const WXNsint32 index = factor->getArrayIndexList();
        const bool hasProperty = !propertyName.IsNull() && !propertyName->isNull();

        if (!nested.IsNull()) {
            if (factor->getOperator() == WXNQL_OperatorMINUS) {
                WXNSmrPtr<IWexaValue> value = doMatchFactor(nested, instance);
                if (value.IsNull())
                    return value;
                return -*value;
            }
            if (factor->getOperator() == WXNQL_OperatorNONE) {
                // A parenthesised condition or operand.
                if (nodeAs<WXNQL_Expression>(nested) != nullptr) {
                    Truth truth = isMatchExpression(nested, instance);
                    if (truth == TruthUnknown)
                        return WXNSmrPtr<IWexaValue>();
                    return booleanValue(truth == TruthTrue);
                }
                if (nodeAs<WXNQL_Arithmetic>(nested) != nullptr)
                    return doMatchArithmetic(nested, instance);
                if (WXNQL_Comparison* comparison = nodeAs<WXNQL_Comparison>(nested)) {
                    if (comparison->getOperator() == WXNQL_OperatorNONE)
                        return doMatchArithmetic(comparison->getLHSArithmeticExpression(),
                                                 instance);
                    Truth truth = isMatchComparison(nested, instance);
                    if (truth == TruthUnknown)
                        return WXNSmrPtr<IWexaValue>();
                    return booleanValue(truth == TruthTrue);
                }
            }
            return WXNSmrPtr<IWexaValue>();
        }
        if (!chain.IsNull() && !chain->isNull()) {
            if (!hasProperty)
                return WXNSmrPtr<IWexaValue>();
            return getPropertyValueFromEmbeddedObject(chain, propertyName, scope, index, instance);
        }
        if (!className.IsNull() && !className->isNull()) {
            if (!hasProperty)
                return WXNSmrPtr<IWexaValue>(new CWexaValue(*className));
            if (isEmbeddedRoot(className))
                return getPropertyValueFromEmbeddedObject(className, propertyName,
                                                          WXNSmrPtr<WXNString>(), index, instance);
            if (isEmbeddedRoot(propertyName) || isNamed(propertyName, "AlertingManagedElement"))
                return WXNSmrPtr<IWexaValue>(new CWexaValue(*propertyName));
            WXNSmrPtr<IWexaProperty> property = instance->getPropertyByName(*propertyName, true);
            if (property.IsNull() || property->getValue().IsNull())
                return WXNSmrPtr<IWexaValue>();
            // P[n] compares element n, as it does on an embedded instance.
            if (index >= 0 && isArrayValue(property->getValue())) {
                WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements =
                    property->getValue()->getArray();
                if (elements.IsNull() || static_cast<uint64_t>(index) >= elements->entries())
                    return WXNSmrPtr<IWexaValue>();
                const WXNSmrPtr<IWexaValue>& element = elements->at(static_cast<uint64_t>(index));
                if (element.IsNull())
                    return element;
                return WXNSmrPtr<IWexaValue>(new CWexaValue(*element));
            }
            return WXNSmrPtr<IWexaValue>(new CWexaValue(*property->getValue()));
        }
        if (!literal.IsNull())
            return literal;
        return WXNSmrPtr<IWexaValue>();
    } catch (...) {
        return WXNSmrPtr<IWexaValue>();
    }
}

WXNSmrPtr<IWexaValue> CQLQueryStatement::getPropertyValueFromEmbeddedObject(
    const WXNSmrPtr<WXNString>& firstName, const WXNSmrPtr<WXNString>& propertyName,
    const WXNSmrPtr<WXNString>& scope, WXNsint32 arrayIndex,
    const WXNSmrPtr<IWexaObject>& instance) const
{
    if (!isEmbeddedRoot(firstName) || propertyName.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaProperty> holder = instance->getPropertyByName(*firstName, true);
    if (holder.IsNull() || holder->getValue().IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> holderValue = holder->getValue();
    WXNSmrPtr<IWexaType> holderType = holderValue->getType();
    if (holderType.IsNull() || holderType->isAtomic())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaObject> embedded = holderValue->getObject();
    if (embedded.IsNull() || embedded->getClassName().isNull())
        return WXNSmrPtr<IWexaValue>();
    if (!scope.IsNull() && !scope->isNull() &&
        !CQLQueryValidator::isSubClass(_sourceNamespaceOrDefault(), embedded->getClassName(), *scope))
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaProperty> property = embedded->getPropertyByName(*propertyName, true);
    if (property.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> value = property->getValue();
    WXNSmrPtr<IWexaType> type = property->getType();
    if (type.IsNull() && !value.IsNull())
        type = value->getType();
    if (!type.IsNull() && type->isArray()) {
        if (arrayIndex == -3) {
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > none(
                new WXNValSlist<WXNSmrPtr<IWexaValue> >());
            return WXNSmrPtr<IWexaValue>(new CWexaValue(none, type));
        }
        if (value.IsNull())
            return value;
        if (arrayIndex >= 0) {
            WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value->getArray();
            if (elements.IsNull())
                return WXNSmrPtr<IWexaValue>();
            // at() refuses an index at or past the end.
            const WXNSmrPtr<IWexaValue>& element =
                elements->at(static_cast<uint64_t>(arrayIndex));
            if (element.IsNull())
                return element;
            return WXNSmrPtr<IWexaValue>(new CWexaValue(*element));
        }
        return WXNSmrPtr<IWexaValue>(new CWexaValue(*value));
    }
    if (value.IsNull())
        return value;
    return WXNSmrPtr<IWexaValue>(new CWexaValue(*value));
}

// ---- value comparison --------------------------------------------------

bool CQLQueryStatement::doComparisonOpEqualsNotEquals(const WXNSmrPtr<IWexaValue>& left,
                                                      const WXNSmrPtr<IWexaValue>& right,
                                                      WXNQL_Operator op, ArrayMode mode) const
{
    if (left.IsNull() || right.IsNull())
        return false;
    if (mode != WXNQL_Comparison::ArrayCompNone)
        return doArrayComparisonOperations(left, right, op, mode);
    if (op != WXNQL_OperatorEQUAL && op != WXNQL_OperatorNOTEQUAL)
        throw ComparisonError();
    const WXNString leftType = typeName(left);
    const WXNString rightType = typeName(right);
    if (leftType.equalsIgnoreCase("string") && rightType.equalsIgnoreCase("string")) {
        const bool same = left->toString().equals(right->toString());
        return op == WXNQL_OperatorEQUAL ? same : !same;
    }
    if (_queryLang.equalsIgnoreCase("WQL") && isArrayValue(left) != isArrayValue(right)) {
        return doArrayComparisonOperations(
            left, right, op,
            isArrayValue(left) ? WXNQL_Comparison::ArrayCompAnyLeft
                               : WXNQL_Comparison::ArrayCompAnyRight);
    }
    WXNSmrPtr<IWexaValue> result =
        op == WXNQL_OperatorEQUAL ? left->equal(*right) : (*left != *right);
    return !result.IsNull() && result->getAsBool();
}

bool CQLQueryStatement::doComparisonOpGreaterLess(const WXNSmrPtr<IWexaValue>& left,
                                                  const WXNSmrPtr<IWexaValue>& right,
                                                  WXNQL_Operator op, ArrayMode mode) const
{
    if (left.IsNull() || right.IsNull())
        return false;
    const bool leftArray = isArrayValue(left);
    const bool rightArray = isArrayValue(right);
    if (leftArray && rightArray)
        return false;
    if (mode != WXNQL_Comparison::ArrayCompNone)
        return doArrayComparisonOperations(left, right, op, mode);
    if (leftArray || rightArray)
        return false;
    return doComparisonOperation(left, right, op);
}

bool CQLQueryStatement::doComparisonOperation(const WXNSmrPtr<IWexaValue>& left,
                                              const WXNSmrPtr<IWexaValue>& right,
                                              WXNQL_Operator op) const
{
    if (left.IsNull() || right.IsNull())
        return false;
    const WXNString leftType = typeName(left);
    const WXNString rightType = typeName(right);
    if (!isNumericalData(leftType, rightType))
        return false;
    if (leftType.equalsIgnoreCase("real32") || leftType.equalsIgnoreCase("real64") ||
        rightType.equalsIgnoreCase("real32") || rightType.equalsIgnoreCase("real64"))
        return compareRealValues(left, right, op);
    if (leftType.equalsIgnoreCase(rightType))
        return compare(left, right, op);
    switch (findPrecisionType(leftType, rightType)) {
    case CQL_LHS_EQUAL_RHS:
        return compare(left, right, op);
    case CQL_LHS_LOWER:
        return compare(convertToHighPrecision(leftType, rightType, left), right, op);
    case CQL_RHS_LOWER:
        return compare(left, convertToHighPrecision(rightType, leftType, right), op);
    case CQL_LHS_AND_RHS_CONVERT_TO_SINT16:
        return compare(convertToHighPrecision(leftType, "sint16", left),
                       convertToHighPrecision(rightType, "sint16", right), op);
    case CQL_LHS_AND_RHS_CONVERT_TO_SINT32:
        return compare(convertToHighPrecision(leftType, "sint32", left),
                       convertToHighPrecision(rightType, "sint32", right), op);
    case CQL_LHS_AND_RHS_CONVERT_TO_SINT64:
        return compare(convertToHighPrecision(leftType, "sint64", left),
                       convertToHighPrecision(rightType, "sint64", right), op);
    }
    throw ComparisonError();
}

bool CQLQueryStatement::isNumericalData(WXNString leftType, WXNString rightType) const
{
    return isNumericName(leftType) && isNumericName(rightType);
}

CQLPrecisionCode CQLQueryStatement::findPrecisionType(const WXNString& leftType,
                                                      const WXNString& rightType) const
{
    static const char* const names[] = {"uint8",  "sint8",  "uint16", "sint16",
                                        "uint32", "sint32", "uint64", "sint64"};
    static const unsigned char table[8][8] = {
        {0, 3, 1, 1, 1, 1, 1, 1}, {3, 0, 4, 1, 5, 1, 5, 1}, {2, 4, 0, 4, 1, 1, 1, 1},
        {2, 2, 4, 0, 5, 1, 5, 1}, {2, 5, 2, 5, 0, 5, 1, 1}, {2, 2, 2, 2, 5, 0, 5, 1},
        {2, 5, 2, 5, 2, 5, 0, 5}, {2, 2, 5, 2, 5, 2, 5, 0}};
    int row = -1;
    int column = -1;
    for (int i = 0; i < 8; ++i) {
        if (leftType.equalsIgnoreCase(names[i]))
            row = i;
        if (rightType.equalsIgnoreCase(names[i]))
            column = i;
    }
    if (row < 0 || column < 0)
        throw ComparisonError();
    return static_cast<CQLPrecisionCode>(table[row][column]);
}

WXNSmrPtr<IWexaValue> CQLQueryStatement::convertToHighPrecision(
    const WXNString& lowType, const WXNString& highType, const WXNSmrPtr<IWexaValue>& value) const
{
    if (lowType.isNull() || highType.isNull())
        throw ComparisonError();
    IWexaValue* converted;
    if (highType.equalsIgnoreCase("sint64"))
        converted = new CWexaValue(value->getAsInt64(), CWexaType::sint64);
    else if (highType.equalsIgnoreCase("sint32"))
        converted = new CWexaValue(value->getAsInt(), CWexaType::sint32);
    else if (highType.equalsIgnoreCase("sint16"))
        converted = new CWexaValue(static_cast<short>(value->getAsSInt16()), CWexaType::sint16);
    else if (highType.equalsIgnoreCase("sint8"))
        converted = new CWexaValue(static_cast<char>(value->getAsSInt8()), CWexaType::sint8);
    else if (highType.equalsIgnoreCase("uint64"))
        converted = new CWexaValue(value->getAsUInt64(), CWexaType::uint64);
    else if (highType.equalsIgnoreCase("uint32"))
        converted = new CWexaValue(value->getAsUInt(), CWexaType::uint32);
    else if (highType.equalsIgnoreCase("uint16"))
        converted = new CWexaValue(static_cast<unsigned short>(value->getAsUInt16()),
                                   CWexaType::uint16);
    else if (highType.equalsIgnoreCase("uint8"))
        converted = new CWexaValue(static_cast<unsigned char>(value->getAsUInt8()),
                                   CWexaType::uint8);
    else
        throw ComparisonError();
    return WXNSmrPtr<IWexaValue>(converted);
}

bool CQLQueryStatement::compare(const WXNSmrPtr<IWexaValue>& left,
                                const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op) const
{
    switch (op) {
    case WXNQL_OperatorLESS:
        return *left < *right;
    case WXNQL_OperatorGREATER:
        return *left > *right;
    case WXNQL_OperatorLESSEQUAL:
        return *left <= *right;
    case WXNQL_OperatorGREATEREQUAL:
        return *left >= *right;
    default:
        throw ComparisonError();
    }
}

bool CQLQueryStatement::compareRealValues(const WXNSmrPtr<IWexaValue>& left,
                                          const WXNSmrPtr<IWexaValue>& right,
                                          WXNQL_Operator op) const
{
    const WXNString leftText = left->getAsString();
    const WXNString rightText = right->getAsString();
    const double a = leftText.isNull() ? 0 : std::strtod(leftText.data(), nullptr);
    const double b = rightText.isNull() ? 0 : std::strtod(rightText.data(), nullptr);
    switch (op) {
    case WXNQL_OperatorLESS:
        return a < b;
    case WXNQL_OperatorGREATER:
        return a > b;
    case WXNQL_OperatorLESSEQUAL:
        return a <= b;
    case WXNQL_OperatorGREATEREQUAL:
        return a >= b;
    default:
        throw ComparisonError();
    }
}

bool CQLQueryStatement::doArrayComparisonOperations(const WXNSmrPtr<IWexaValue>& left,
                                                    const WXNSmrPtr<IWexaValue>& right,
                                                    WXNQL_Operator op, ArrayMode mode) const
{
    if (left.IsNull() || right.IsNull())
        return false;
    switch (mode) {
    case WXNQL_Comparison::ArrayCompAnyLeft:
    case WXNQL_Comparison::ArrayCompEveryLeft:
        return doAnyEveryArrayComparisonOps(left, right, op, mode);
    case WXNQL_Comparison::ArrayCompAnyRight:
    case WXNQL_Comparison::ArrayCompEveryRight:
        return doAnyEveryArrayComparisonOps(right, left, op, mode);
    default:
        return false;
    }
}

bool CQLQueryStatement::doAnyEveryArrayComparisonOps(const WXNSmrPtr<IWexaValue>& array,
                                                     const WXNSmrPtr<IWexaValue>& scalar,
                                                     WXNQL_Operator op, ArrayMode mode) const
{
    if (!isArrayValue(array))
        return false;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = array->getArray();
    if (elements.IsNull())
        return false;
    const bool arrayOnLeft =
        mode == WXNQL_Comparison::ArrayCompAnyLeft || mode == WXNQL_Comparison::ArrayCompEveryLeft;
    const bool any =
        mode == WXNQL_Comparison::ArrayCompAnyLeft || mode == WXNQL_Comparison::ArrayCompAnyRight;
    bool last = false;
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
    while (++it) {
        const WXNSmrPtr<IWexaValue>& element = it.key();
        const WXNSmrPtr<IWexaValue>& left = arrayOnLeft ? element : scalar;
        const WXNSmrPtr<IWexaValue>& right = arrayOnLeft ? scalar : element;
        WXNSmrPtr<IWexaValue> outcome;
        switch (op) {
        case WXNQL_OperatorEQUAL:
            outcome = left->equal(*right);
            break;
        case WXNQL_OperatorNOTEQUAL:
            outcome = *left != *right;
            break;
        case WXNQL_OperatorLESS:
        case WXNQL_OperatorGREATER:
        case WXNQL_OperatorLESSEQUAL:
        case WXNQL_OperatorGREATEREQUAL:
            outcome = booleanValue(doComparisonOperation(left, right, op));
            break;
        default:
            throw ComparisonError();
        }
        if (outcome.IsNull())
            continue;
        last = outcome->getAsBool();
        if (any && last)
            return true;
        if (!any && !last)
            return false;
    }
    return last;
}
