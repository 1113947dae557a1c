#include "client/tools/inputstring.h"
