#include "client/tools/tool_windows.h"
