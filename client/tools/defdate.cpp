#include "client/tools/defdate.h"
