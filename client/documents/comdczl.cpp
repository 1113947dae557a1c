#include "client/documents/comdczl.h"
