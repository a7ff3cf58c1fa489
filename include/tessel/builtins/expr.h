/* Expressions: an expression object made from atoms (the text of an
 * "expr" box) evaluated for the values of up to nine inlet variables. */
#ifndef TESSEL_BUILTINS_EXPR_H
#define TESSEL_BUILTINS_EXPR_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _expr t_expr;

/* A new expression object, or null after "bad expression %s". Writes only
 * the type of each of the nine atoms: 0 for an inlet no variable names, 1
 * an integer, 2 a float, 3 a table name, 4 a signal variable. Freed with
 * freeobject. */
TESSEL_API t_expr *expr_new(t_atom_long argc, t_atom *argv, t_atom types[9]);
/* Evaluates with one atom per inlet from the left; 1 with the result atom
 * set, or 0. Variables beyond argc read a zero of their own kind. */
TESSEL_API int16_t expr_eval(t_expr *x, t_atom_long argc, t_atom *argv, t_atom *result);

TESSEL_END_DECLS

#endif
