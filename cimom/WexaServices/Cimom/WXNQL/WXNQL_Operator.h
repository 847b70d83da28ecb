// WXNQL_Operator and WXNQL_JoinType: the operators a condition node holds
// and the join a comparison asks for. The numbers are stored in nodes and
// compared by the parser and the evaluation, so they never change.
#ifndef WXNQL_OPERATOR_H
#define WXNQL_OPERATOR_H

enum WXNQL_Operator {
    WXNQL_OperatorNONE = 0,
    WXNQL_OperatorEQUAL = 1,
    WXNQL_OperatorNOTEQUAL = 2,
    WXNQL_OperatorLESS = 3,
    WXNQL_OperatorGREATER = 4,
    WXNQL_OperatorLESSEQUAL = 5,
    WXNQL_OperatorGREATEREQUAL = 6,
    WXNQL_OperatorTILDA = 7,  // no parse produces it
    WXNQL_OperatorPLUS = 8,
    WXNQL_OperatorMINUS = 9,
    WXNQL_OperatorMUL = 10,
    WXNQL_OperatorDIV = 11,
    WXNQL_OperatorAND = 12,
    WXNQL_OperatorOR = 13,
    WXNQL_OperatorNOT = 14,
    WXNQL_OperatorQUERYFUNCTION = 15,
    WXNQL_OperatorLIKE = 16,
    WXNQL_OperatorLEFTJOIN = 17,
    WXNQL_OperatorRIGHTJOIN = 18,
    WXNQL_OperatorFULLOUTERJOIN = 19,
    WXNQL_OperatorISNULL = 20,
    WXNQL_OperatorISNOTNULL = 21,
    WXNQL_OperatorISA = 22
};

enum WXNQL_JoinType {
    WXNQL_JOIN_TYPE_INNER = 0,
    WXNQL_JOIN_TYPE_LEFT_OUTER = 1,
    WXNQL_JOIN_TYPE_RIGHT_OUTER = 2,
    WXNQL_JOIN_TYPE_FULL_OUTER = 3
};

#endif
