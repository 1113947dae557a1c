#include "client/tools/select.h"
