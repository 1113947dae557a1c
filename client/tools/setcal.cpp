#include "client/tools/setcal.h"
