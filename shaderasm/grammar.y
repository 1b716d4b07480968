/* The shader text grammar. Tables are made by bison at build time with the conventions of yacc:
   an LALR(1) automaton whose states reduce by their most common rule on any lookahead they do
   not shift (so a misplaced token is found after the statement before it has been reduced),
   states whose only action is a reduction reduce before the next token is read (so the version
   statement and each mnemonic take effect before what follows them is scanned), "syntax error"
   once and no recovery (there are no error productions), and a 500-entry state stack.

   Both statement lists are right-recursive: every statement keeps its stack entry until the end
   of the text, which bounds a shader to about 490 statements.

   The parser carries no semantic values; every action works on the active assembler's stacks,
   and the stacks are checked after each one. Token names carry a TK_ prefix because INT and
   FLOAT are type names on Windows. */
%define api.prefix {qbasm_}
%define lr.default-reduction most

%{
#include "shaderasm/grammar_glue.h"

/* The stack is declared exhausted once its last slot is filled; one slot more than the 500
   entries the parser may hold, all in place, so no allocation happens during a parse. */
#define YYINITDEPTH 501
#define YYMAXDEPTH 501

#define ACTION(call)                                                                         \
    do {                                                                                     \
        shaderasm::ActiveAssembler().call;                                                   \
        shaderasm::ActiveAssembler().CheckWorkingStacks();                                   \
    } while (0)
%}

%token TK_VS TK_PS TK_DEF TK_OP0 TK_OP1 TK_OP2 TK_OP3 TK_OP4 TK_IDENT TK_INT TK_FLOAT TK_END

%%

shader
    : version TK_END
    | version body TK_END
    ;

version
    : TK_VS '.' int '.' int { ACTION(ReduceVersion(false)); }
    | TK_PS '.' int '.' int { ACTION(ReduceVersion(true)); }
    ;

body
    : instructions
    | definitions instructions
    ;

definitions
    : definition
    | definition definitions
    ;

definition
    : defword register ',' number ',' number ',' number ',' number
        { ACTION(ReduceDefinition()); }
    ;

defword
    : TK_DEF { ACTION(ReduceDefKeyword()); }
    ;

instructions
    : instruction
    | instruction instructions
    ;

instruction
    : op0 { ACTION(ReduceInstruction(0)); }
    | op1 destination { ACTION(ReduceInstruction(1)); }
    | op2 destination ',' source { ACTION(ReduceInstruction(2)); }
    | op3 destination ',' source ',' source { ACTION(ReduceInstruction(3)); }
    | op4 destination ',' source ',' source ',' source { ACTION(ReduceInstruction(4)); }
    ;

op0
    : TK_OP0 { ACTION(ReduceMnemonic(false)); }
    | '+' TK_OP0 { ACTION(ReduceMnemonic(true)); }
    ;

op1
    : TK_OP1 { ACTION(ReduceMnemonic(false)); }
    | '+' TK_OP1 { ACTION(ReduceMnemonic(true)); }
    ;

op2
    : TK_OP2 { ACTION(ReduceMnemonic(false)); }
    | '+' TK_OP2 { ACTION(ReduceMnemonic(true)); }
    ;

op3
    : TK_OP3 { ACTION(ReduceMnemonic(false)); }
    | '+' TK_OP3 { ACTION(ReduceMnemonic(true)); }
    ;

op4
    : TK_OP4 { ACTION(ReduceMnemonic(false)); }
    | '+' TK_OP4 { ACTION(ReduceMnemonic(true)); }
    ;

destination
    : register { ACTION(ReduceDestination(false)); }
    | register '.' identifier { ACTION(ReduceDestination(true)); }
    ;

source
    : selected { ACTION(ReducePlainSource()); }
    | '-' selected { ACTION(ReduceNegatedSource()); }
    | int '-' selected { ACTION(ReduceComplementSource()); }
    ;

selected
    : register { ACTION(ReduceSelected(false)); }
    | register '.' identifier { ACTION(ReduceSelected(true)); }
    ;

register
    : identifier { ACTION(ReduceRegister(false)); }
    | identifier '[' index ']' { ACTION(ReduceRegister(true)); }
    ;

index
    : selected { ACTION(ReduceIndexFromSelected()); }
    | int { ACTION(ReduceIndexFromInteger()); }
    | selected '+' index { ACTION(ReduceIndexAddSelected()); }
    | int '+' index { ACTION(ReduceIndexAddInteger()); }
    ;

number
    : int { ACTION(ReduceIntegerNumber(false)); }
    | '+' int { ACTION(ReduceIntegerNumber(false)); }
    | '-' int { ACTION(ReduceIntegerNumber(true)); }
    | float
    | '+' float
    | '-' float { ACTION(ReduceNegatedReal()); }
    ;

identifier
    : TK_IDENT { ACTION(ReduceIdentifier()); }
    ;

int
    : TK_INT { ACTION(ReduceInteger()); }
    ;

float
    : TK_FLOAT { ACTION(ReduceFloat()); }
    ;

%%
