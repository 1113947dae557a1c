#include "client/documents/comdclbzb.h"
