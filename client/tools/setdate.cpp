#include "client/tools/setdate.h"
