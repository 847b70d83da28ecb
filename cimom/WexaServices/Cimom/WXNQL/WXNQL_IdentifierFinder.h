// WXNQL_IdentifierFinder: a visitor that tells whether an expression is a
// single class or property reference, and which class names it mentions.
// Made fresh for one walk.
#ifndef WXNQL_IDENTIFIER_FINDER_H
#define WXNQL_IDENTIFIER_FINDER_H

#include "WXNQL_ExpressionVisitor.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_IdentifierFinder : public WXNQL_ExpressionVisitor {
public:
    WXNQL_IdentifierFinder();
    ~WXNQL_IdentifierFinder() override;

    void visitFactor(const WXNQL_Factor& node) override;
    void visitFunction(const WXNQL_Function& node) override;

    // One factor, a class reference; or an OBJECTPATH call was visited.
    WXNboolean isClassReference() const;
    // One factor, a property reference.
    WXNboolean isPropertyReference() const;
    // The names of the one factor visited; null otherwise.
    WXNSmrPtr<WXNString> getClassName() const;
    WXNSmrPtr<WXNString> getPropertyName() const;
    // Every visited factor's class-name pointer, in visit order.
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > getClassNameList() const;

private:
    WXNuint32 _countFactors;
    WXNuint32 _countFunctions;
    WXNboolean _isClassReference;
    WXNboolean _isObjectPath;
    WXNboolean _isPropertyReference;
    WXNSmrPtr<WXNString> _className;
    WXNSmrPtr<WXNString> _propertyName;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > _classNameList;
};

#endif
