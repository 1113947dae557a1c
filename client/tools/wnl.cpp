#include "client/tools/wnl.h"
