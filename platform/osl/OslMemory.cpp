#include "osl/OslMemory.h"

#include <malloc.h>

void OSL_ReleaseFreeMemory()
{
    malloc_trim(0);
}
