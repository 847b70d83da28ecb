// WXNQL_Token: one token of a query text, its type and its text. A plain
// value, copied freely.
#ifndef WXNQL_TOKEN_H
#define WXNQL_TOKEN_H

#include "WXNString.h"

// Types below 256 are character codes (0 is the end of the input); the named
// values run without a gap from 256 to 312 and are compared by the parsers.
enum WXNQL_TokenType {
    TokenEOF = 0,
    TokenINVALID = 256,
    TokenSELECT = 257,
    TokenFROM = 258,
    TokenWHERE = 259,
    TokenASTERISK = 260,
    TokenEQUALS = 261,
    TokenNOTEQUALS = 262,
    TokenLESS = 263,
    TokenLESSEQUAL = 264,
    TokenGREATER = 265,
    TokenGREATEREQUAL = 266,
    TokenTILDA = 267,
    TokenPLUS = 268,
    TokenMINUS = 269,
    TokenDIV = 270,
    TokenAND = 271,
    TokenOR = 272,
    TokenNOT = 273,
    TokenCOMMA = 274,
    TokenOPENPAREN = 275,
    TokenCLOSEPAREN = 276,
    TokenID = 277,
    TokenSTRINGLITERAL = 278,
    TokenDECIMALLITERAL = 279,
    TokenREALLITERAL = 280,
    TokenBOOLEANLITERAL = 281,
    TokenLOCAL = 282,
    TokenGLOBAL = 283,
    TokenFORMAT = 284,
    TokenAS = 285,
    TokenXML = 286,
    TokenHTML = 287,
    TokenCSV = 288,
    TokenQUERYFUNCTION = 289,
    TokenDOT = 290,
    TokenLIKE = 291,
    TokenLEFTJOIN = 292,
    TokenRIGHTJOIN = 293,
    TokenFULLOUTERJOIN = 294,
    TokenIS = 295,
    TokenNULL = 296,
    TokenISA = 297,
    TokenSCOPE = 298,
    TokenOPENSQUAREBRACK = 299,
    TokenCLOSESQUAREBRACK = 300,
    TokenANY = 301,
    TokenEVERY = 302,
    TokenIN = 303,
    TokenSATISFIES = 304,
    TokenFIRST = 305,
    TokenASC = 306,
    TokenDESC = 307,
    TokenBY = 308,
    TokenORDER = 309,
    TokenDISTINCT = 310,
    TokenCLASSQUALIFIER = 311,
    TokenPROPERTYQUALIFIER = 312
};

class WXNQL_Token {
public:
    // Empty text, TokenINVALID.
    WXNQL_Token();
    WXNQL_Token(const WXNString& value, WXNQL_TokenType type);
    WXNQL_Token(const WXNQL_Token& other);
    WXNQL_Token& operator=(const WXNQL_Token& other);
    ~WXNQL_Token();

    const WXNString& getValue() const { return _tokenValue; }
    WXNQL_TokenType getType() const { return _tokenType; }

private:
    WXNString _tokenValue;
    WXNQL_TokenType _tokenType;
};

#endif
