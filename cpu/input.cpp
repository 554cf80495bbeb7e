/*
 * Holds the one shared input snapshot, zeroed at start-up: nothing held.
 */
#include "cpu/input.h"

InputStateRecord InputState;
