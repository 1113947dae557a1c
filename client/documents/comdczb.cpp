#include "client/documents/comdczb.h"
