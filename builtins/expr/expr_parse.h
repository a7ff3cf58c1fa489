// Inside view of the expression parser's passes: the scanner's token
// vector, the matching pass and the parser that writes the prefix vector.
#pragma once

#include "builtins/expr/expr_node.h"

namespace tessel::builtins::expr {

enum class ScanResult { Token, Failed };

// One token from p (p moves past it); an end node at the end of the text.
ScanResult getoken(t_expr *x, const char *&p, t_ex_node &n);
// The tokens of the whole text, end node included (its count in *count),
// or null after the error was reported.
t_ex_node *tokenVector(t_expr *x, const char *text, t_atom_long *count);
// Frees a token vector with the name texts it still holds.
void freeTokens(t_ex_node *tokens, t_atom_long count);

} // namespace tessel::builtins::expr
