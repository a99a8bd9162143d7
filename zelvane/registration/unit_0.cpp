// Registration unit 0 of kRegistrationUnits (internal/links.h).

#define ZV_UNIT 0
#include "zelvane/registration/internal/register_unit.inc"
