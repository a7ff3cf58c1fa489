/* Grid path search: an A* search (nobox class "astar", nodes of class
 * "astarnode") over an unbounded grid of integer cells, with a time budget,
 * optional diagonal steps and costs that the owner object can supply through
 * its methods "movementcost" (search, current node, x, y, direction) and
 * "heuristiccost" (search, x, y), each returning a 32-bit cost. Directions
 * 0-7 are the steps (-1,-1) (0,-1) (+1,-1) (+1,0) (+1,+1) (0,+1) (-1,+1)
 * (-1,0); odd ones are orthogonal. */
#ifndef TESSEL_RUNTIME_ASTAR_H
#define TESSEL_RUNTIME_ASTAR_H

#include "tessel/kernel/types.h"

TESSEL_BEGIN_DECLS

typedef struct _astarnode {
    t_object ob;
    struct _astarnode *parent; /* null for the start */
    int32_t direction;         /* of the step that reached it */
    int32_t x, y;
    int32_t f; /* g + h */
    int32_t g; /* cost so far */
    int32_t h; /* heuristic */
} t_astarnode;

typedef struct _astar {
    t_object ob;
    t_object *owner; /* asked for costs; may be null */
    t_linklist *open; /* by f, smallest first */
    t_hashtab *opentable;
    t_hashtab *closedtable;
    int32_t startx, starty, goalx, goaly;
    int32_t orthogonal; /* 1: only the four orthogonal steps */
    int32_t budget;     /* milliseconds */
} t_astar;

/* A search for the owner with its time budget (free with object_free). */
TESSEL_API t_astar *astar_new(t_object *owner, int32_t budget);
/* 0 when the goal was reached, -1 when it cannot be or the budget ran out.
 * The path runs from the goal's node (astar_getnode) along the parents. */
TESSEL_API t_max_err astar_search(t_astar *x, int32_t startx, int32_t starty, int32_t goalx, int32_t goaly);
/* The node of a cell the last search closed, or null. */
TESSEL_API t_astarnode *astar_getnode(t_astar *x, int32_t cx, int32_t cy);

TESSEL_END_DECLS

#endif
