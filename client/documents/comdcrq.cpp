#include "client/documents/comdcrq.h"
