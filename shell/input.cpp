/*
 * Defines the shared record of key states for the pass.
 */
#include "shell/input.h"

InputStateRecord InputState;
