#include "windows.h"

void register_windows()
{
}
